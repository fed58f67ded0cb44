// Set up by the entry: the program and its X server in a private IPC namespace
// whose kernel.shmmax (1 MiB) is less than a grab of the screen needs.
#include "ModalWatcher.h"
#include "PictureDifference.h"
#include "ProgramWindows.h"
#include "RootPicture.h"
#include "RoundTrip.h"
#include "Unit1.h"
#include "Unit2.h"
#include "x11/XcbScreen.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using platform::Bitmap;

// The shared-memory segments of `bytes` this process made, as the kernel lists them.
int segmentsOfThisProcess(qint64 bytes)
{
    QFile list(QStringLiteral("/proc/sysvipc/shm"));
    if (!list.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    list.readLine(); // the heading: key shmid perms size cpid ...
    while (!list.atEnd()) {
        const QList<QByteArray> fields = list.readLine().simplified().split(' ');
        if (fields.size() > 4 && fields[3].toLongLong() == bytes && fields[4].toLongLong() == getpid())
            ++count;
    }
    return count;
}

qint64 systemShmmax()
{
    QFile value(QStringLiteral("/proc/sys/kernel/shmmax"));
    return value.open(QIODevice::ReadOnly) ? value.readAll().trimmed().toLongLong() : 0;
}

TEST(OwnServerShortOfSharedMemory, TheCaptureReadsThePlainWayAndTheNextGrabSharesMemoryAgain)
{
    platform::XcbScreen display;
    const QRect primary = display.primaryMonitor();
    ASSERT_GT(qint64(primary.width()) * primary.height() * 4, systemShmmax()) << "the entry sets up no shortage";
    EXPECT_TRUE(display.usesSharedMemory()); // a small segment can be had
    const Bitmap pattern = patternBitmap(display.virtualDesktop(), display.pixelFormat(), 47);
    showOnRoot(pattern);

    // The capture command: no segment for the screen, the same pixels all the same.
    {
        ProgramWindows windows;
        ModalWatcher watcher; // answers an error box, should there be one
        Bitmap frozen;
        ProgramWindows::capture([&] {
            frozen = *Form2->Image1->picture().graphic();
            Form2->close();
        });
        EXPECT_TRUE(watcher.boxes.isEmpty()) << watcher.boxes.value(0).text.toStdString();
        EXPECT_EQ(firstDifference(frozen, pattern.cut(primary)), QString());
    }
    syncWithDisplay(); // the main window gone from the screen

    // After a grab that got none, a grab small enough gets its segment.
    EXPECT_EQ(firstDifference(display.grab(primary), pattern.cut(primary)), QString());
    const QRect small(10, 20, 200, 100);
    const qint64 smallBytes = qint64(small.width()) * small.height() * 4;
    ASSERT_EQ(segmentsOfThisProcess(smallBytes), 0);
    const Bitmap grab = display.grab(small);
    EXPECT_EQ(firstDifference(grab, pattern.cut(small)), QString());
    EXPECT_EQ(segmentsOfThisProcess(smallBytes), 1);
}

} // namespace
