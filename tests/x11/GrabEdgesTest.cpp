/*
 * Shows a known pattern on the root window, then checks that grabs of rectangles partly or wholly
 * off the screen return just the pixels on it.
 */
#include "PictureDifference.h"
#include "RootPicture.h"
#include "x11/XcbScreen.h"

#include <gtest/gtest.h>

namespace {

TEST(XcbScreen, ARectangleReachingPastTheScreenGivesThePartOnIt)
{
    platform::XcbScreen display;
    const QSize size = display.virtualDesktop();
    const platform::Bitmap known = patternBitmap(size, display.pixelFormat(), 7);
    showOnRoot(known);

    struct Case {
        QRect asked;
        QRect onScreen;
    };
    // The first rectangle loses 10 columns and 20 rows to its negative origin, so 50 x 60 becomes
    // 40 x 40; the last starts one column past the right edge, so nothing is left.
    const QList<Case> cases = {
        {QRect(-10, -20, 50, 60), QRect(0, 0, 40, 40)},
        {QRect(size.width() - 20, size.height() - 30, 50, 50), QRect(size.width() - 20, size.height() - 30, 20, 30)},
        {QRect(5, 6, 7, 8), QRect(5, 6, 7, 8)},
        {QRect(size.width(), 0, 10, 10), QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.asked));
        const platform::Bitmap grab = display.grab(c.asked);
        EXPECT_EQ(grab.format(), display.pixelFormat());
        if (c.onScreen.isEmpty())
            EXPECT_TRUE(grab.isEmpty());
        else
            EXPECT_EQ(firstDifference(grab, known.cut(c.onScreen)), QString());
    }
    // The connection is still good after the refused reads.
    EXPECT_EQ(firstDifference(display.grab(QRect(QPoint(0, 0), size)), known), QString());
}

} // namespace
