/*
 * Checks that a grab of the primary monitor matches, byte for byte, a known pattern on the root
 * window.
 */
#include "RootPicture.h"
#include "x11/XcbScreen.h"

#include <gtest/gtest.h>

namespace {

TEST(XcbScreen, GrabsTheScreenPixelForPixelInTheDisplaysOwnLayout)
{
    platform::XcbScreen display;
    const QSize size = display.virtualDesktop();
    const platform::Bitmap known = patternBitmap(size, display.pixelFormat(), 5);
    showOnRoot(known);

    const platform::Bitmap grab = display.grab(display.primaryMonitor());
    // Holds only where the primary monitor covers the whole virtual desktop.
    ASSERT_EQ(grab.size(), size);
    EXPECT_EQ(grab.format(), display.pixelFormat());
    // Leaves out the padding that may end a QImage row.
    const int bytes = size.width() * grab.bitsPerPixel() / 8;
    for (int y = 0; y < size.height(); ++y)
        ASSERT_EQ(0, memcmp(grab.image().constScanLine(y), known.image().constScanLine(y), size_t(bytes))) << "row " << y;
}

} // namespace
