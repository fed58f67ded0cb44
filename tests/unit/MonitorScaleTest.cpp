/*
 * Checks the arithmetic that keeps a grabbed picture sharp when the compositor, and not only Qt,
 * scales a window. The first test compares a monitor's size with the device pixels a window covers
 * and expects a factor other than 1 only for a true scaling of the whole screen. The second starts
 * from what Qt reports of a screen and expects both the window to open and the scale to draw the
 * picture at. Both run over tables of plain values, so no display is needed.
 */
#include "widgets/MonitorScreen.h"

#include <gtest/gtest.h>

namespace {

TEST(MonitorScale, OneUnlessTheCompositorScalesTheWindow)
{
    struct Case {
        QSize monitor;
        QSize device;
        qreal ratio;
        qreal expected;
        const char* what;
    };
    for (const Case& c : {
             // The factor is monitor size over device size: 1536 / 2048 = 0.75 and 1024 / 512 = 2.
             // It counts only when both axes agree: 640 / 800 and 480 / 800 differ, which gives 1.
             // Being one pixel off, as in 1024 against 1025, is taken as rounding, and an empty
             // monitor size also gives 1.
             Case{{1024, 768}, {1024, 768}, 1, 1, "unscaled"},
             Case{{2048, 1536}, {2048, 1536}, 2, 1, "scale 2, drawn one to one"},
             Case{{1024, 768}, {1025, 768}, 1.5, 1, "Qt's logical size rounded at 1.5"},
             Case{{1536, 960}, {2048, 1280}, 2, 0.75, "output scale 1.5, which Qt draws at 2"},
             Case{{1024, 768}, {512, 384}, 1, 2, "XWayland on an output at scale 2"},
             Case{{640, 480}, {800, 800}, 1, 1, "a part of the screen, not the screen scaled"},
             Case{{0, 0}, {512, 384}, 1, 1, "no picture"},
         })
        EXPECT_DOUBLE_EQ(platform::monitorPixelsPerDevicePixel(c.monitor, c.device, c.ratio), c.expected) << c.what;
}

// What each desktop tells Qt of a monitor (its screen's geometry and ratio),
// the monitor's device size as the screen source reads it, and the picture the
// grab gave: the picker's window and picture scale that put every picture
// pixel on the screen pixel it came from.
TEST(MonitorScale, PickerCoversTheMonitorOnEachDesktop)
{
    struct Case {
        QRect geometry;
        qreal ratio;
        QSize monitor;
        QSize picture;
        QRect window;
        qreal pictureScale;
        const char* what;
    };
    for (const Case& c : {
             // The expected scale is the picture's width over the window's width times the ratio:
             // 1536 / (1024 * 2) = 0.75, or 3840 / (1920 * 1) = 2. Where the geometry already has
             // the device size at ratio 2, the window is halved to 1920 x 1080 but its origin
             // stays, as with the monitor at x = 3840. An empty picture gives 1.
             Case{{0, 0, 1280, 800}, 1, {1280, 800}, {1280, 800}, {0, 0, 1280, 800}, 1, "sway at scale 1"},
             Case{{0, 0, 640, 400}, 2, {1280, 800}, {1280, 800}, {0, 0, 640, 400}, 1, "sway at scale 2"},
             Case{{0, 0, 1024, 640}, 2, {1536, 960}, {1536, 960}, {0, 0, 1024, 640}, 0.75, "sway at 1.5, drawn at 2"},
             Case{{0, 0, 1920, 1080}, 1, {1920, 1080}, {1920, 1080}, {0, 0, 1920, 1080}, 1, "GNOME at scale 1"},
             Case{{0, 0, 3840, 2160}, 2, {3840, 2160}, {3840, 2160}, {0, 0, 1920, 1080}, 1,
                  "GNOME at scale 2: Mutter tells the device size"},
             Case{{3840, 0, 3840, 2160}, 2, {3840, 2160}, {3840, 2160}, {3840, 0, 1920, 1080}, 1,
                  "GNOME at scale 2, the monitor right of another"},
             Case{{0, 0, 1920, 1080}, 2, {3840, 2160}, {3840, 2160}, {0, 0, 1920, 1080}, 1, "KDE Plasma at scale 2"},
             Case{{0, 0, 1920, 1080}, 2, {3840, 2160}, {1920, 1080}, {0, 0, 1920, 1080}, 0.5,
                  "scale 2, a grab in logical pixels"},
             Case{{0, 0, 3840, 2160}, 1, {3840, 2160}, {3840, 2160}, {0, 0, 3840, 2160}, 1, "XWayland on GNOME at scale 2"},
             Case{{0, 0, 1920, 1080}, 1, {3840, 2160}, {3840, 2160}, {0, 0, 1920, 1080}, 2, "XWayland on sway at scale 2"},
             Case{{0, 0, 1920, 1080}, 2, {3840, 2160}, {}, {0, 0, 1920, 1080}, 1, "no picture yet"},
         }) {
        const platform::MonitorCover cover = platform::coverMonitor(c.geometry, c.ratio, c.monitor, c.picture);
        EXPECT_EQ(cover.window, c.window) << c.what;
        EXPECT_DOUBLE_EQ(cover.pictureScale, c.pictureScale) << c.what;
    }
}

} // namespace
