// Which screen source the program takes in a Wayland session: run with Qt on
// the Wayland platform, and with Qt on XWayland (QT_QPA_PLATFORM=xcb), where
// the X server's own pixels hold no native Wayland window.
#include "WaylandDesktop.h"
#include "core/PlatformError.h"
#include "screen/ScreenSource.h"
#include "session/Desktop.h"
#include "wayland/PortalScreen.h"
#include "wayland/ScreencopyScreen.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// The program's choice of desktop and source made anew with
// PINTRAVO_SCREEN_SOURCE as given, and undone afterwards.
struct Chosen {
    explicit Chosen(const char* forced)
    {
        if (forced)
            qputenv("PINTRAVO_SCREEN_SOURCE", forced);
        else
            qunsetenv("PINTRAVO_SCREEN_SOURCE");
        platform::setDesktop(nullptr);
        platform::setScreenSource(nullptr);
    }
    ~Chosen()
    {
        qunsetenv("PINTRAVO_SCREEN_SOURCE");
        platform::setDesktop(nullptr);
        platform::setScreenSource(nullptr);
    }
};

TEST(SessionSource, AWaylandSessionIsReadThroughTheCompositor)
{
    PictureWindowProcess window(21);
    const QImage picture = window.shown();
    ASSERT_FALSE(picture.isNull()) << "the picture window never showed its picture";

    Chosen chosen(nullptr);
    platform::ScreenSource& screen = platform::screen();
    EXPECT_TRUE(dynamic_cast<platform::ScreencopyScreen*>(&screen)) << "Qt platform " << qPrintable(QGuiApplication::platformName());
    const std::optional<QPoint> wrong = firstDifference(screen.grabPrimaryMonitor().image(), picture);
    EXPECT_FALSE(wrong) << "differs at " << wrong->x() << "," << wrong->y();
}

TEST(SessionSource, TheVariableForcesASourceAndAnUnknownValueIsNamed)
{
    {
        Chosen chosen("portal");
        EXPECT_TRUE(dynamic_cast<platform::PortalScreen*>(&platform::screen()));
    }
    {
        Chosen chosen("screencopy");
        EXPECT_TRUE(dynamic_cast<platform::ScreencopyScreen*>(&platform::screen()));
    }
    {
        Chosen chosen("wayland");
        try {
            platform::screen();
            FAIL() << "an unknown source was taken";
        } catch (const platform::PlatformError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("PINTRAVO_SCREEN_SOURCE"))) << error.what();
            EXPECT_TRUE(error.message().contains(QStringLiteral("“wayland”"))) << error.what();
        }
    }
}

} // namespace
