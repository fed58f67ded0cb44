// Memory the capture holds on a real X server: how many screens' worth of
// pixels are alive at the moment of a grab, and that captures in a row leave
// nothing behind. Pixel memory is what the process has on its heap plus the
// shared memory it has mapped (the grabs' MIT-SHM segments, Qt's window
// surfaces), counted in screens of the primary monitor's size.
#include "Printers.h"
#include "ProgramWindows.h"
#include "Unit1.h"
#include "Unit2.h"
#include "x11/XcbScreen.h"

#include <QFile>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's allocator: bytes handed out and not yet freed (GCC ships
// no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

using platform::Bitmap;

size_t heapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // in use in the arenas, and in chunks of their own
#endif
}

// Shared memory mapped into the process: System V segments and memfd files.
size_t sharedBytes()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return 0;
    size_t bytes = 0;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (!line.contains("SYSV") && !line.contains("/memfd:"))
            continue;
        const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
        bytes += range.value(1).toULongLong(nullptr, 16) - range.value(0).toULongLong(nullptr, 16);
    }
    return bytes;
}

size_t pixelMemory()
{
    return heapBytes() + sharedBytes();
}

// The display, with a look at pixel memory each time the capture grabs the
// primary monitor: after the read, before the picture takes the new bitmap.
class WatchedScreen : public platform::ScreenSource {
public:
    size_t largestDuringGrab = 0;

    QRect primaryMonitor() override { return m_display.primaryMonitor(); }
    QSize virtualDesktop() override { return m_display.virtualDesktop(); }
    platform::PixelFormat pixelFormat() override { return m_display.pixelFormat(); }
    Bitmap grab(const QRect& rect) override { return m_display.grab(rect); }
    Bitmap grabPrimaryMonitor() override
    {
        Bitmap grab = m_display.grabPrimaryMonitor();
        largestDuringGrab = std::max(largestDuringGrab, pixelMemory());
        return grab;
    }

private:
    platform::XcbScreen m_display;
};

class CaptureMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
#if !defined(__SANITIZE_ADDRESS__)
        // Every large block in a mapping of its own, returned at once when freed.
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024);
#endif
        auto watched = std::make_unique<WatchedScreen>();
        screen = watched.get();
        const QRect primary = screen->primaryMonitor();
        const int bitsPerPixel = platform::bitsPerPixel(screen->pixelFormat());
        screenBytes = double(primary.width()) * primary.height() * bitsPerPixel / 8;
        regionBytes = double(regionWidth) * regionHeight * bitsPerPixel / 8;
        platform::setScreenSource(std::move(watched));
        windows = std::make_unique<ProgramWindows>();
        Form1->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
        QTest::qWait(100);
    }

    void TearDown() override
    {
        windows.reset();
        platform::setScreenSource(nullptr);
    }

    static constexpr int regionWidth = 200, regionHeight = 100;

    // A capture that takes a 200 × 100 region of the frozen screen, as a drag would.
    void captureRegion()
    {
        ProgramWindows::capture([] {
            Form2->Image1MouseDown(Form2->Image1, Qt::LeftButton, {}, 10, 20);
            Form2->Image1MouseMove(Form2->Image1, {}, 10 + regionWidth, 20 + regionHeight);
            Form2->Image1MouseUp(Form2->Image1, Qt::LeftButton, {}, 10 + regionWidth, 20 + regionHeight);
        });
        QTest::qWait(20);
    }

    // Pixel memory above `baseline`, in screens.
    double screensAbove(size_t memory, size_t baseline) const
    {
        return (double(memory) - double(baseline)) / screenBytes;
    }

    WatchedScreen* screen = nullptr;
    double screenBytes = 0;
    double regionBytes = 0; // one captured region's pixels in the display's layout
    std::unique_ptr<ProgramWindows> windows;
};

TEST_F(CaptureMemory, AGrabHoldsAtMostTwoScreensAndCapturesInARowLeaveNothingBehind)
{
    const size_t beforeAny = pixelMemory();
    captureRegion();
    ASSERT_NE(Form1->Image1->picture().graphic(), nullptr);
    ASSERT_EQ(Form1->Image1->picture().graphic()->size(), QSize(regionWidth, regionHeight));
    const size_t afterFirst = pixelMemory();

    // The second capture on is the steady state: the picker's window surface
    // exists, the previous grab is still the picker's picture.
    captureRegion();
    const size_t afterSecond = pixelMemory();
    screen->largestDuringGrab = 0;
    for (int i = 0; i < 10; ++i)
        captureRegion();
    const size_t afterTwelve = pixelMemory();

    std::printf("pixel memory above the start, in screens of %.0f bytes: after one capture %.3f, "
                "during a grab %.3f, after two captures %.3f, after twelve %.3f\n",
                screenBytes, screensAbove(afterFirst, beforeAny), screensAbove(screen->largestDuringGrab, beforeAny),
                screensAbove(afterSecond, beforeAny), screensAbove(afterTwelve, beforeAny));
    EXPECT_LE(screensAbove(screen->largestDuringGrab, beforeAny), 2.25)
        << "more than two screens' worth of pixels alive during a grab";
    // Ten captures that each kept their region would leave ten regions behind.
    // What grows otherwise is of that order at most, and not with each capture
    // (seen at depth 16: up to three regions' worth, in steps of about one at
    // some early captures, and a few hundred bytes a capture): half of ten is
    // allowed.
    const double leftBehind = double(afterTwelve) - double(afterSecond);
    EXPECT_LE(leftBehind, 5 * regionBytes)
        << "ten captures in a row left " << leftBehind / regionBytes << " regions' worth of pixels behind ("
        << screensAbove(afterTwelve, afterSecond) << " screens)";
}

} // namespace
