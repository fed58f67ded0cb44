// The capture under a Wayland compositor, through the source the program
// chooses for the session its entry makes (the compositor's screen copy, the
// desktop portal, or either with Qt on XWayland): the frozen screen holds the
// screen as it was, without the main window.
#include "MakerInfo.h"
#include "ProgramWindows.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WaylandDesktop.h"
#include "screen/ScreenSource.h"
#include "screen/WindowOnScreen.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// Whether the screen shows something over `picture`: the main window.
bool screenShowsMainWindow(const QImage& picture)
{
    const QImage screen = grimShot();
    return !screen.isNull() && firstDifference(screen, picture);
}

// A known picture fills the screen, and the main window floats over it (sway
// would tile the two side by side).
class CaptureOnWayland : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setScreenSource(nullptr); // the program's own choice, made anew
        picture = background.shown();
        ASSERT_FALSE(picture.isNull()) << "the picture window never showed its picture";
        const QString title = QString::fromUtf8(maker::Title);
        ASSERT_EQ(0, QProcess::execute(QStringLiteral("swaymsg"),
                                       {QStringLiteral("-q"), QStringLiteral("for_window [title=\"^%1$\"] floating enable").arg(title)}));
        Form1->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
        // Else a grab without the window would prove nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screenShowsMainWindow(picture); }, 10000))
            << "the main window never showed over the picture";
    }
    void TearDown() override { platform::setScreenSource(nullptr); }

    // A picture of its own for each test: the last test's window may linger
    // on the screen for a moment after it ends.
    static inline uint32_t seed = 31;
    PictureWindowProcess background{seed++, PictureWindowProcess::Windowed};
    ProgramWindows windows;
    QImage picture;
};

TEST_F(CaptureOnWayland, TheFrozenScreenHoldsTheScreenWithoutTheMainWindow)
{
    platform::Bitmap frozen;
    ProgramWindows::capture([&] {
        frozen = *Form2->Image1->picture().graphic();
        Form2->close();
    });
    const std::optional<QPoint> wrong = firstDifference(frozen.image(), picture);
    EXPECT_FALSE(wrong) << "the frozen screen (" << frozen.width() << " x " << frozen.height() << ") differs at "
                        << wrong->x() << "," << wrong->y();
}

TEST_F(CaptureOnWayland, AHiddenWindowIsOffTheScreenOnceWaitedFor)
{
    const platform::WindowOnScreen onScreen(Form1);
    Form1->setWindowState(Qt::WindowMinimized);
    Form1->hide();
    onScreen.waitUntilOffScreen();
    // At once, without the capture's pause.
    const platform::Bitmap grab = platform::screen().grabPrimaryMonitor();
    const std::optional<QPoint> wrong = firstDifference(grab.image(), picture);
    EXPECT_FALSE(wrong) << "differs at " << wrong->x() << "," << wrong->y();
}

// xdg-shell tells a client no minimised state, and Qt on Wayland keeps none:
// the capture's minimise reaches only compositors that honour it (sway
// ignores it), and a picker closed without a region brings the main window
// back shown in the state it had before, the picture as it was. (On XWayland
// the window comes back minimised as on X, which sway ignores.) The hidden
// main window let its surface go during the capture: made again, it learns
// its state from the compositor's first configure.
TEST_F(CaptureOnWayland, AClosedPickerBringsTheMainWindowBackAsItWas)
{
    ProgramWindows::capture([&] { Form2->close(); });
    EXPECT_TRUE(Form1->isVisible());
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Form1->windowState() == Qt::WindowNoState; }, 10000))
            << "state " << int(Form1->windowState());
    }
    EXPECT_EQ(Form1->Image1->picture().graphic(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screenShowsMainWindow(picture); }, 10000)) << "the main window is not on the screen";
}

} // namespace
