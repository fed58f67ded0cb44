// The capture on a real X server: what the grab holds, where the main window
// is while it is taken, and how the window comes back. The suite
// OwnServerUnderWindowManager runs on a server with openbox (see tests/CMakeLists.txt).
#include "PictureDifference.h"
#include "ProgramWindows.h"
#include "RootPicture.h"
#include "RoundTrip.h"
#include "Unit1.h"
#include "Unit2.h"
#include "XProbe.h"
#include "screen/WindowOnScreen.h"
#include "x11/XcbScreen.h"

#include <QTest>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <gtest/gtest.h>

namespace {

using platform::Bitmap;

quint32 idOf(QWidget* window)
{
    return quint32(window->winId());
}

// The display as the program reads it, watched: `beforeGrab` runs as the
// primary monitor is about to be read.
class WatchedDisplay : public platform::ScreenSource {
public:
    WatchedDisplay(platform::ScreenSource& display, std::function<void()> beforeGrab)
        : m_display(display)
        , m_beforeGrab(std::move(beforeGrab))
    {
    }
    QRect primaryMonitor() override { return m_display.primaryMonitor(); }
    QSize virtualDesktop() override { return m_display.virtualDesktop(); }
    platform::PixelFormat pixelFormat() override { return m_display.pixelFormat(); }
    Bitmap grab(const QRect& rect) override { return m_display.grab(rect); }
    Bitmap grabPrimaryMonitor() override
    {
        m_beforeGrab();
        return m_display.grabPrimaryMonitor();
    }

private:
    platform::ScreenSource& m_display;
    std::function<void()> m_beforeGrab;
};

class OnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        primary = display.primaryMonitor();
        pattern = patternBitmap(display.virtualDesktop(), display.pixelFormat(), 11);
        showOnRoot(pattern);
    }

    // Shows the main window and waits until it, and the frame around it, are
    // drawn on the screen.
    void showMainWindow()
    {
        Form1->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return probe.viewable(probe.frameOf(idOf(Form1))); }, 3000));
        QTest::qWait(200); // the window manager draws its frame on its own time
        syncWithDisplay();
    }

    // The screen as it is now, over the main window's frame: differs from the
    // background while the window shows there.
    bool mainWindowVisibleOnScreen()
    {
        const QRect frame = probe.frameRect(idOf(Form1));
        const Bitmap now = display.grab(frame);
        return !firstDifference(now, pattern.cut(frame)).isEmpty();
    }

    // The capture button, pressed for real: the main window and its frame are
    // off the screen when the screen is read, and the frozen screen holds the
    // background alone.
    void expectOffScreenWhenTheButtonReadsTheScreen()
    {
        ASSERT_TRUE(mainWindowVisibleOnScreen()); // else this would prove nothing
        const quint32 window = idOf(Form1);
        const quint32 frame = probe.frameOf(window);
        bool onScreenAtGrab = true;
        platform::setScreenSource(std::make_unique<WatchedDisplay>(display, [&] {
            onScreenAtGrab = probe.viewable(frame) || probe.viewable(window);
        }));
        Bitmap frozen;
        ProgramWindows::capture([&] {
            frozen = *Form2->Image1->picture().graphic();
            Form2->close();
        });
        platform::setScreenSource(nullptr);
        EXPECT_FALSE(onScreenAtGrab);
        EXPECT_EQ(frozen.format(), display.pixelFormat());
        EXPECT_EQ(firstDifference(frozen, pattern.cut(primary)), QString());
    }

    platform::XcbScreen display;
    XProbe probe;
    QRect primary;
    Bitmap pattern;
    ProgramWindows windows;
};

class CaptureOnDisplay : public OnDisplay {};

TEST_F(CaptureOnDisplay, TheCaptureButtonTakesTheWindowOffTheScreenBeforeTheScreenIsRead)
{
    showMainWindow();
    expectOffScreenWhenTheButtonReadsTheScreen();
}

class OwnServerUnderWindowManager : public OnDisplay {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(probe.windowManagerRuns());
        OnDisplay::SetUp();
    }
};

TEST_F(OwnServerUnderWindowManager, TheFrameIsCentredOnTheDesktopWithItsDesignedSize)
{
    showMainWindow();
    const QSize desktop = display.virtualDesktop();
    const QRect frame = probe.frameRect(idOf(Form1));
    EXPECT_EQ(frame, QRect(QPoint((desktop.width() - 595) / 2, (desktop.height() - 421) / 2), QSize(595, 421)));
    EXPECT_NE(frame, probe.clientRect(idOf(Form1))); // a real frame around the client
    EXPECT_TRUE(frame.contains(probe.clientRect(idOf(Form1))));
}

TEST_F(OwnServerUnderWindowManager, TheCaptureWaitsForTheWindowManagerToTakeTheFrameAway)
{
    showMainWindow();
    ASSERT_TRUE(mainWindowVisibleOnScreen());
    const char* wm = std::getenv("WITH_XVFB_WM_PID");
    ASSERT_NE(wm, nullptr);
    const pid_t pid = pid_t(std::atoi(wm));

    // The window manager is held up for longer than the capture's own pause, so
    // its frame is still on the screen unless the capture waits for it to go.
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    std::thread resume([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        kill(pid, SIGCONT);
    });
    Bitmap frozen;
    ProgramWindows::capture([&] {
        frozen = *Form2->Image1->picture().graphic();
        Form2->close();
    });
    resume.join();
    EXPECT_EQ(firstDifference(frozen, pattern.cut(primary)), QString());
}

TEST_F(OwnServerUnderWindowManager, EachCaptureLeavesTheWindowWhereItWasAndInTheRightState)
{
    showMainWindow();
    const quint32 id = idOf(Form1);
    const QRect frame = probe.frameRect(id);

    // Closed through the window manager: back minimised, no picture taken.
    Bitmap frozen;
    ProgramWindows::capture([&] {
        frozen = *Form2->Image1->picture().graphic();
        probe.closeThroughWindowManager(idOf(Form2));
    });
    EXPECT_EQ(firstDifference(frozen, pattern.cut(primary)), QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.wmState(id) == 3; }, 3000)) << probe.wmState(id);
    EXPECT_EQ(Form1->Image1->picture().graphic(), nullptr);

    // The user restores it and captures a region.
    Form1->setWindowState(Qt::WindowNoState);
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.wmState(id) == 1 && probe.viewable(id); }, 3000));
    const QRect region(primary.topLeft() + QPoint(40, 70), QSize(60, 30));
    ProgramWindows::capture([&] {
        EXPECT_TRUE(dragWithPointer(Form2->Image1, region.bottomRight() + QPoint(1, 1), region.topLeft()));
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.wmState(id) == 1 && probe.viewable(id); }, 3000));
    EXPECT_FALSE(Form1->windowState() & Qt::WindowMinimized);
    QTest::qWait(100);
    EXPECT_EQ(probe.frameRect(id), frame); // not moved by the round trip
    ASSERT_NE(Form1->Image1->picture().graphic(), nullptr);
    const Bitmap taken = *Form1->Image1->picture().graphic();
    EXPECT_EQ(firstDifference(taken, pattern.cut(region)), QString());

    // Closed again: minimised, the picture as it was.
    ProgramWindows::capture([&] {
        EXPECT_FALSE(Form2->Label1->isVisible());
        probe.closeThroughWindowManager(idOf(Form2));
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.wmState(id) == 3; }, 3000)) << probe.wmState(id);
    EXPECT_TRUE(Form1->Image1->picture().graphic()->sharesPixelsWith(taken));
}

} // namespace
