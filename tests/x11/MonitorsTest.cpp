// Which part of the screen the grab takes, on servers set up in their own ways
// by the tests' entries in tests/CMakeLists.txt: two RandR monitors with the
// primary on the right, monitors without a primary, no RandR at all, no shared
// memory.
#include "PictureDifference.h"
#include "ProgramWindows.h"
#include "RootPicture.h"
#include "Unit1.h"
#include "Unit2.h"
#include "XProbe.h"
#include "x11/XcbScreen.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::Bitmap;

// Set up by the entry: a 2560 x 1024 screen, monitor A on the left half and
// the primary B on the right half.
TEST(OwnServerTwoMonitors, TheCaptureTakesThePrimaryMonitorAloneAtItsPlace)
{
    platform::XcbScreen display;
    XProbe probe;
    const QRect b(1280, 0, 1280, 1024);
    ASSERT_EQ(display.primaryMonitor(), b);
    const Bitmap pattern = patternBitmap(display.virtualDesktop(), display.pixelFormat(), 31);
    showOnRoot(pattern);

    ProgramWindows windows;
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    // Centred across both monitors, not on the primary (no window manager: the
    // window is its own frame).
    EXPECT_EQ(probe.frameRect(quint32(Form1->winId())), QRect(982, 301, 595, 421));

    const QRect region(b.topLeft() + QPoint(41, 70), QSize(60, 30));
    ProgramWindows::capture([&] {
        const Bitmap& frozen = *Form2->Image1->picture().graphic();
        EXPECT_EQ(firstDifference(frozen, pattern.cut(b)), QString());
        EXPECT_EQ(probe.clientRect(quint32(Form2->winId())), b); // the picker lies over B
        EXPECT_TRUE(dragWithPointer(Form2->Image1, region.bottomRight() + QPoint(1, 1), region.topLeft()));
    });
    ASSERT_NE(Form1->Image1->picture().graphic(), nullptr);
    EXPECT_EQ(firstDifference(*Form1->Image1->picture().graphic(), pattern.cut(region)), QString());
}

bool xrandr(const QStringList& arguments)
{
    return runTool("xrandr", arguments) == 0;
}

// Set up by the entry: a plain 2560 x 1024 screen; the test adds monitors.
// Each step grabs the primary monitor the way the capture does, after one grab
// of the monitor the step before found: the grab follows the change.
TEST(OwnServerMonitorFallbacks, WithoutAPrimaryTheFirstMonitorThenTheOutputNamedPrimary)
{
    platform::XcbScreen display;
    const QRect a(0, 0, 1280, 1024), b(1280, 0, 1280, 1024), whole(QPoint(0, 0), display.virtualDesktop());
    const Bitmap pattern = patternBitmap(whole.size(), display.pixelFormat(), 37);
    showOnRoot(pattern);
    EXPECT_EQ(firstDifference(display.grabPrimaryMonitor(), pattern), QString()) << "one monitor, the whole screen";

    ASSERT_TRUE(xrandr({"--setmonitor", "A", "1280/338x1024/270+0+0", "none"}));
    ASSERT_TRUE(xrandr({"--setmonitor", "B", "1280/338x1024/270+1280+0", "none"}));
    EXPECT_EQ(display.primaryMonitor(), a) << "no monitor flagged: the first listed";
    EXPECT_EQ(firstDifference(display.grabPrimaryMonitor(), pattern.cut(a)), QString());

    // A monitor flagged primary wins.
    ASSERT_TRUE(xrandr({"--delmonitor", "B"}));
    ASSERT_TRUE(xrandr({"--setmonitor", "*B", "1280/338x1024/270+1280+0", "none"}));
    EXPECT_EQ(display.primaryMonitor(), b);
    EXPECT_EQ(firstDifference(display.grabPrimaryMonitor(), pattern.cut(b)), QString());
    EXPECT_EQ(firstDifference(display.grabPrimaryMonitor(), pattern.cut(b)), QString());

    // Naming the output primary flags the output's own monitor, the whole
    // screen; listed first, it wins over B.
    ASSERT_TRUE(xrandr({"--delmonitor", "B"}));
    ASSERT_TRUE(xrandr({"--setmonitor", "B", "1280/338x1024/270+1280+0", "none"}));
    ASSERT_TRUE(xrandr({"--output", "screen", "--primary"}));
    EXPECT_EQ(display.primaryMonitor(), whole);
    EXPECT_EQ(firstDifference(display.grabPrimaryMonitor(), pattern), QString());
}

// Set up by the entry: a server without RandR.
TEST(OwnServerWithoutRandr, TheWholeRootWindowIsThePrimaryMonitor)
{
    platform::XcbScreen display;
    const QRect root(QPoint(0, 0), display.virtualDesktop());
    ASSERT_FALSE(root.isEmpty());
    EXPECT_EQ(display.primaryMonitor(), root);
    const Bitmap pattern = patternBitmap(root.size(), display.pixelFormat(), 41);
    showOnRoot(pattern);
    EXPECT_EQ(firstDifference(display.grab(display.primaryMonitor()), pattern), QString());
}

// Set up by the entry: a server without MIT-SHM. The grab tests of the other
// suites run there too and read the plain way.
TEST(OwnServerWithoutSharedMemory, TheGrabReadsThePlainWay)
{
    platform::XcbScreen display;
    EXPECT_FALSE(display.usesSharedMemory());
    const Bitmap pattern = patternBitmap(display.virtualDesktop(), display.pixelFormat(), 43);
    showOnRoot(pattern);
    EXPECT_EQ(firstDifference(display.grab(display.primaryMonitor()), pattern.cut(display.primaryMonitor())), QString());
}

} // namespace
