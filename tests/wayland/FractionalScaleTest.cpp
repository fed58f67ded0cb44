// An output at scale 1.5 (sway 1.7 tells clients 2 and scales their pictures
// down): the screen copy still takes every device pixel of the output, as
// grim reads them, and reports the output at its size in device pixels.
#include "WaylandDesktop.h"
#include "wayland/ScreencopyScreen.h"

#include <gtest/gtest.h>

namespace {

TEST(FractionalScale, TheGrabHoldsEveryDevicePixelOfTheOutput)
{
    PictureWindowProcess window(13);
    // Qt draws at scale 2 here: the window's picture lands on the screen
    // scaled, so the screen is compared with grim's reading instead.
    ASSERT_TRUE(window.printed("painted 2048 1280"));
    platform::ScreencopyScreen screen;
    EXPECT_EQ(screen.primaryMonitor(), QRect(QPoint(0, 0), outputPixels()));
    const bool same = QTest::qWaitFor([&] {
        const QImage grim = grimShot();
        return grim.size() == outputPixels() && !firstDifference(screen.grabPrimaryMonitor().image(), grim);
    }, 10000);
    EXPECT_TRUE(same) << "the grab never matched grim's reading of the screen";
}

} // namespace
