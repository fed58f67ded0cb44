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

} // namespace
