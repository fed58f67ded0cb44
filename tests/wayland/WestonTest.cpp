// Run only under weston (ctest entry wayland_weston): a compositor with no
// screen copy and no screenshot service of its own, on a session bus where the
// desktop portal can be started but has nobody to take its screenshots.
#include "core/PlatformError.h"
#include "screen/ScreenSource.h"
#include "session/Desktop.h"

#include <gtest/gtest.h>

namespace {

TEST(OnWeston, TheFirstGrabSaysWhatTheDesktopLacks)
{
    qunsetenv("PINTRAVO_SCREEN_SOURCE");
    platform::setDesktop(nullptr);
    platform::setScreenSource(nullptr);
    try {
        platform::screen().grabPrimaryMonitor();
        ADD_FAILURE() << "a screen was read where the desktop offers no way to read it";
    } catch (const platform::PlatformError& error) {
        // Both ways the program knows, each named, and no wait on the portal.
        EXPECT_TRUE(error.message().contains(QStringLiteral("zwlr_screencopy_manager_v1"))) << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("xdg-desktop-portal"))) << error.what();
        EXPECT_FALSE(error.message().contains(QStringLiteral("没有及时回应"))) << error.what();
    }
    platform::setDesktop(nullptr);
    platform::setScreenSource(nullptr);
}

} // namespace
