// What the Wayland screen sources decide without a compositor: which output,
// which part of a portal's picture, which file may go, and how a copied
// frame's pixels become a bitmap.
#include "TestPictures.h"
#include "core/PlatformError.h"
#include "wayland/FramePixels.h"
#include "wayland/OutputLayout.h"
#include "wayland/PortalFile.h"
#include "wayland/PortalPicture.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::OutputInfo;

// Walks down the order of choice: name, equal rectangle, the output holding the rectangle's
// corner, the output at 0,0, the first. The result is an index into the list passed in, or -1 if
// that is empty.
TEST(PrimaryOutput, IsQtsPrimaryScreenByNameThenByPlace)
{
    const OutputInfo left{QStringLiteral("DP-1"), QRect(0, 0, 1920, 1080), QSize(1920, 1080)};
    // The rectangle is in the layout's units and the last size in device pixels, so this output
    // has scale 2.
    const OutputInfo right{QStringLiteral("DP-2"), QRect(1920, 0, 1280, 720), QSize(2560, 1440)};
    const QList<OutputInfo> both{left, right};
    // The rectangle passed is that of DP-1, so only the name can lead to index 1.
    EXPECT_EQ(platform::choosePrimaryOutput(both, QStringLiteral("DP-2"), QRect(0, 0, 1920, 1080)), 1) << "the name decides";
    EXPECT_EQ(platform::choosePrimaryOutput(both, QStringLiteral("XWAYLAND1"), QRect(1920, 0, 1280, 720)), 1) << "the very rectangle";
    // This size matches neither output, but the corner 1920, 0 lies in the second; the first ends
    // at column 1919.
    EXPECT_EQ(platform::choosePrimaryOutput(both, QString(), QRect(1920, 0, 2560, 1440)), 1) << "the one holding its corner";
    EXPECT_EQ(platform::choosePrimaryOutput({right, left}, QString(), QRect()), 1) << "nothing known: the one at 0,0";
    EXPECT_EQ(platform::choosePrimaryOutput({right}, QString(), QRect()), 0) << "else the first";
    EXPECT_EQ(platform::choosePrimaryOutput({}, QStringLiteral("DP-1"), QRect()), -1);
    // Monitors are reported where the desktop puts them, in device pixels.
    EXPECT_EQ(platform::deviceRect(right), QRect(1920, 0, 2560, 1440));
    // Positions stay as they are and only sizes turn into device pixels: the right edge is 1920 +
    // 2560 = 4480.
    EXPECT_EQ(platform::desktopRect(both), QRect(0, 0, 4480, 1440));
}

TEST(PortalPicture, TheOutputsPartLiesPixelOnPixelOverTheScreen)
{
    // A layout whose second output sits left of the first; the portal's
    // picture spans both at scale 2.
    const QList<OutputInfo> outputs{{QStringLiteral("A"), QRect(0, 0, 40, 30), QSize(80, 60)},
                                    {QStringLiteral("B"), QRect(-20, 10, 20, 20), QSize(40, 40)}};
    // The layout spans -20 to 40 across and 0 to 30 down, 60 by 30 units, hence 120 by 60 pixels
    // at scale 2.
    const QImage shot = patternBitmap(QSize(120, 60), platform::PixelFormat::Xrgb32, 4).image();
    // Offsets count from the layout's own corner, not from 0,0: output A starts at (0 + 20) * 2 =
    // 40 across, and B, in the next check, at 10 * 2 = 20 down.
    EXPECT_EQ(platform::outputPart(shot, outputs, 0), shot.copy(40, 0, 80, 60));
    EXPECT_EQ(platform::outputPart(shot, outputs, 1), shot.copy(0, 20, 40, 40));
    EXPECT_EQ(platform::outputPart(shot, {}, -1), shot) << "no layout known: the whole picture";

    // At scale 1.5 a desktop may save the layout at 2 (as grim does under
    // sway 1.7): the part is brought back to the output's device size.
    const QList<OutputInfo> fractional{{QStringLiteral("A"), QRect(0, 0, 40, 30), QSize(60, 45)}};
    // The picture is 80 by 60 for 40 by 30 units, so the part comes out at scale 2 and has to
    // shrink to 60 by 45.
    EXPECT_EQ(platform::outputPart(patternBitmap(QSize(80, 60), platform::PixelFormat::Xrgb32).image(), fractional, 0).size(), QSize(60, 45));
}

TEST(PortalPicture, ThePictureMayBeTwiceTheLayoutAtItsLargestScale)
{
    const QList<OutputInfo> outputs = {{QStringLiteral("A"), QRect(0, 0, 960, 540), QSize(1920, 1080)},
                                       {QStringLiteral("B"), QRect(960, 0, 1280, 720), QSize(1280, 720)}};
    // The layout is 960 + 1280 = 2240 wide and 720 high, and the largest scale is 1920 / 960 = 2.
    // Doubled once more, the bound is 8960 by 2880.
    EXPECT_EQ(platform::largestPortalPicture(outputs), QSize(2 * 2240 * 2, 2 * 720 * 2));
    EXPECT_EQ(platform::largestPortalPicture({}), QSize(16384, 16384)) << "no layout known";
}

// Which file the portal names is the program's to remove: only one that is
// plainly the file made for this request. Each row makes its file after the
// request went out, unless it says otherwise.
TEST(PortalFile, OnlyTheFileMadeForTheRequestMayBeRemoved)
{
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/portal-unit-XXXXXX")); // a Pictures folder, say
    ASSERT_TRUE(folder.isValid());
    const auto path = [&](const char* name) { return folder.filePath(QString::fromUtf8(name)); };
    const auto write = [](const QString& file) {
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write("png") == 3;
    };
    // Taken before any row makes its file, so a file written afterwards is not older than the
    // request.
    const timespec requestedAt = platform::fileClockNow();
    // The process number keeps two test runs at the same time from sharing this name.
    const QString temporary = QStringLiteral("/tmp/pintravo-unit-%1.png").arg(QCoreApplication::applicationPid());
    enum Where { Folder, Tmp, AsRoot }; // AsRoot: in the folder, and the row needs root to make
    struct Case {
        const char* what;
        Where where;
        // Sets the scene under the given name and returns false if that failed, which stops the
        // test instead of blaming PortalFile.
        std::function<bool(const QString&)> make;
        bool opens;
        bool removable;
    };
    const Case cases[] = {
        {"a new file", Folder, write, true, true},
        {"a new file in the temporary folder", Tmp, write, true, true},
        {"a file written a millisecond before the request", Folder,
         [&](const QString& file) {
             // Going back a millisecond may need a borrowed second: from 400000 ns the difference
             // is -600000, which becomes 999400000 ns of the second before.
             const long ns = requestedAt.tv_nsec - 1000000;
             const timespec before = ns < 0 ? timespec{requestedAt.tv_sec - 1, ns + 1000000000} : timespec{requestedAt.tv_sec, ns};
             const timespec earlier[2] = {before, before};
             // Sets access and modification time. The change time cannot be set this way and stays
             // at now, so a check of that alone would take the file for a new one.
             return write(file) && utimensat(AT_FDCWD, QFile::encodeName(file).constData(), earlier, 0) == 0;
         },
         true, false},
        {"a file with a second name", Folder,
         [&](const QString& file) {
             // A second hard link means the content is also known under another name, so it is not
             // plainly the request's own file.
             return write(file) && ::link(QFile::encodeName(file).constData(), QFile::encodeName(file + QStringLiteral(".2")).constData()) == 0;
         },
         true, false},
        {"another user's file", AsRoot,
         [&](const QString& file) { return write(file) && ::chown(QFile::encodeName(file).constData(), 65534, 65534) == 0; }, true, false},
        {"a link to a new file", Folder,
         [&](const QString& file) { return write(file + QStringLiteral(".target")) && QFile::link(file + QStringLiteral(".target"), file); },
         false, false},
        {"a FIFO", Folder, [](const QString& file) { return mkfifo(QFile::encodeName(file).constData(), 0600) == 0; }, false, false},
        {"a folder", Folder, [](const QString& file) { return QDir().mkdir(file); }, false, false},
        {"nothing", Folder, [](const QString&) { return true; }, false, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only root may give a file away, so for others the row is left out before anything is
        // made.
        if (c.where == AsRoot && geteuid() != 0) {
            std::printf("[ SKIPPED  ] row \"%s\" needs root\n", c.what);
            continue;
        }
        // A fresh number for each row outside the temporary folder keeps the leftovers of one row
        // out of the next.
        const QString file = c.where == Tmp ? temporary : path("row") + QString::number(row++);
        ASSERT_TRUE(c.make(file)) << "could not make the file";
        platform::PortalFile opened(file);
        EXPECT_EQ(opened.isOpen(), c.opens) << qPrintable(opened.error());
        // Asked even when nothing was opened: madeSince must then answer false as well.
        EXPECT_EQ(opened.madeSince(requestedAt), c.removable);
        if (c.removable) {
            EXPECT_TRUE(opened.remove());
            EXPECT_FALSE(QFileInfo::exists(file));
        }
        // The file in /tmp is in no folder that cleans up after itself. After a successful removal
        // this finds nothing, and the result is ignored.
        QFile::remove(file);
    }
}

TEST(PortalFile, ANameThatCameToStandForAnotherFileIsLeftAlone)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Screenshot.png"));
    const QString other = folder.filePath(QStringLiteral("other.png"));
    for (const QString& name : {file, other}) {
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    platform::PortalFile opened(file);
    ASSERT_TRUE(opened.isOpen());
    // The rename puts the other file under the name while opened still holds the first one.
    // Removing by name alone would now delete the wrong file.
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
    EXPECT_FALSE(opened.remove());
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST(PortalFile, APictureLargerThanTheBoundIsNotDecoded)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Screenshot.png"));
    ASSERT_TRUE(patternBitmap(QSize(64, 48), platform::PixelFormat::Xrgb32).image().save(file, "PNG"));
    // Qt keeps this limit for the whole process, so reading with a bound must leave it as it was.
    const int processLimit = QImageReader::allocationLimit();
    struct Case {
        QSize bound;
        bool read;
    };
    // The bound is inclusive: 64 by 48 is read, while one pixel less in either direction is enough
    // to refuse.
    for (const Case& c : {Case{QSize(64, 48), true}, Case{QSize(63, 48), false}, Case{QSize(64, 47), false}}) {
        platform::PortalFile opened(file);
        const QImage picture = opened.read(c.bound);
        EXPECT_EQ(!picture.isNull(), c.read) << c.bound.width() << " x " << c.bound.height();
        EXPECT_EQ(opened.tooLarge(), !c.read) << qPrintable(opened.error());
    }
    EXPECT_EQ(QImageReader::allocationLimit(), processLimit) << "the limit Qt keeps for every other picture changed";
}

// Packs four characters into a number with the first in the lowest byte: "AB24" gives 0x34324241.
// The array of five takes the terminator in, so a code of another length does not compile.
constexpr uint32_t fourcc(const char (&code)[5])
{
    return uint32_t(uchar(code[0])) | uint32_t(uchar(code[1])) << 8 | uint32_t(uchar(code[2])) << 16 | uint32_t(uchar(code[3])) << 24;
}

TEST(FramePixels, EveryReadableLayoutGivesTheScreensColours)
{
    // At three bytes a pixel, 37 pixels take 111 bytes, which QImage pads to 112, so code that
    // takes the width for the row length fails here.
    const QImage screen = patternBitmap(QSize(37, 23), platform::PixelFormat::Bgr24, 8).image().convertToFormat(QImage::Format_RGB32);
    struct Case {
        uint32_t shmFormat;
        QImage::Format stored;
    };
    // wl_shm has its own numbers 0 and 1 for ARGB8888 and XRGB8888; the others are DRM codes.
    // Those name channels from the high end of a little-endian word, so RG24 lies in memory as
    // blue, green, red and is stored as BGR888.
    for (const Case& c : {Case{0, QImage::Format_ARGB32}, Case{1, QImage::Format_RGB32},
                          Case{fourcc("AB24"), QImage::Format_RGBA8888}, Case{fourcc("XB24"), QImage::Format_RGBX8888},
                          Case{fourcc("RG24"), QImage::Format_BGR888}, Case{fourcc("BG24"), QImage::Format_RGB888},
                          Case{fourcc("XR30"), QImage::Format_RGB30}, Case{fourcc("XB30"), QImage::Format_BGR30}}) {
        // The frame as the compositor would write it, read as its wl_shm format says.
        const QImage written = screen.convertToFormat(c.stored);
        // This image only borrows the memory of written, which must live as long as frame is read.
        const QImage frame(written.constBits(), written.width(), written.height(), written.bytesPerLine(),
                           platform::imageFormatOfShm(c.shmFormat));
        const platform::Bitmap bitmap = platform::bitmapOfFrame(frame, false, 0);
        EXPECT_EQ(bitmap.format(), platform::PixelFormat::Xrgb32);
        EXPECT_EQ(bitmap.image().convertToFormat(QImage::Format_RGB32), screen) << "wl_shm format " << std::hex << c.shmFormat;
    }
    // NV12 keeps brightness and colour in separate planes, which no single QImage format
    // describes.
    EXPECT_EQ(platform::imageFormatOfShm(fourcc("NV12")), QImage::Format_Invalid);

    // Rows written bottom up come out top down.
    const QImage upsideDown = screen.mirrored(false, true);
    // The flag alone says that the rows are reversed; the image itself carries no sign of it.
    EXPECT_EQ(platform::bitmapOfFrame(upsideDown, true, 0).image(), screen);
}

TEST(FramePixels, AnUprightFrameInTheProgramsLayoutIsAdoptedWithoutACopy)
{
    QImage frame(64, 32, QImage::Format_RGB32);
    frame.fill(qRgb(1, 2, 3));
    // constBits does not detach, whereas bits on a shared image would copy it and change the
    // address. Equal addresses are the proof that no pixel was copied.
    const uchar* memory = frame.constBits();
    const platform::Bitmap bitmap = platform::bitmapOfFrame(frame, false, 0);
    EXPECT_EQ(bitmap.image().constBits(), memory);
}

} // namespace
