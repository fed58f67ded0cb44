/*
 * Checks two small rules of the user interface: where a window frame goes on the desktop, and when
 * an error message gets a closing full stop. Both functions are called with plain values and need
 * no window.
 */
#include "core/ErrorText.h"
#include "widgets/Placement.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopCentre, CentresTheFrameAndNeverGoesNegative)
{
    const QSize frame(595, 421);
    // Half of the space left over, rounded down: (1024 - 595) / 2 = 214 and (768 - 421) / 2 = 173.
    EXPECT_EQ(platform::desktopCentre(QSize(1024, 768), frame), QPoint(214, 173));
    EXPECT_EQ(platform::desktopCentre(QSize(1920, 1080), frame), QPoint(662, 329));
    EXPECT_EQ(platform::desktopCentre(QSize(3840, 1080), frame), QPoint(1622, 329)); // two monitors side by side
    // The frame is 95 pixels too wide, so x stops at 0 while y is still centred; each axis is
    // limited by itself.
    EXPECT_EQ(platform::desktopCentre(QSize(500, 768), frame), QPoint(0, 173));
    EXPECT_EQ(platform::desktopCentre(QSize(1024, 400), frame), QPoint(214, 0));
    EXPECT_EQ(platform::desktopCentre(QSize(1025, 769), frame), QPoint(215, 174)); // odd widths truncate
}

TEST(ErrorBoxText, AddsAFullStopAfterCharactersThatSortAfterIt)
{
    // The last character decides: one with a code above that of "." gets a full stop added, others
    // leave the text as it is.
    EXPECT_EQ(platform::errorBoxText("Cannot create file /tmp/x.bmp"), "Cannot create file /tmp/x.bmp.");
    EXPECT_EQ(platform::errorBoxText("Stream write error"), "Stream write error.");
    EXPECT_EQ(platform::errorBoxText("JPEG error #42"), "JPEG error #42."); // digits sort after "."
    EXPECT_EQ(platform::errorBoxText("Done."), "Done.");
    EXPECT_EQ(platform::errorBoxText("Why!"), "Why!");   // '!' sorts before '.'
    EXPECT_EQ(platform::errorBoxText("(a)"), "(a)");
    EXPECT_EQ(platform::errorBoxText(QString::fromUtf8("无法打开剪贴板")), QString::fromUtf8("无法打开剪贴板."));
    // There is no last character to look at, so the text stays empty.
    EXPECT_EQ(platform::errorBoxText(""), "");
}

} // namespace
