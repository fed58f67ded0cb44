// The compositor's screen copy, under sway at the scale the test's entry sets.
#include "WaylandDesktop.h"
#include "core/PlatformError.h"
#include "wayland/ScreencopyScreen.h"

#include <gtest/gtest.h>

namespace {

using platform::Bitmap;

TEST(Screencopy, GrabsANativeWindowsPicturePixelForPixelInDevicePixels)
{
    PictureWindowProcess window(7);
    const QImage picture = window.shown();
    ASSERT_FALSE(picture.isNull()) << "the picture window never showed its picture";
    ASSERT_EQ(picture.size(), outputPixels());

    platform::ScreencopyScreen screen;
    // One picture pixel per screen pixel, whatever the output's scale.
    EXPECT_EQ(screen.primaryMonitor(), QRect(QPoint(0, 0), outputPixels()));
    EXPECT_EQ(screen.virtualDesktop(), outputPixels());
    EXPECT_EQ(screen.pixelFormat(), platform::PixelFormat::Xrgb32);

    const Bitmap grab = screen.grabPrimaryMonitor();
    EXPECT_EQ(grab.format(), platform::PixelFormat::Xrgb32);
    const std::optional<QPoint> wrong = firstDifference(grab.image(), picture);
    EXPECT_FALSE(wrong) << "grab " << grab.width() << " x " << grab.height() << " differs at " << wrong->x() << "," << wrong->y();

    // A rectangle of the screen, and one reaching past its edge: the part on it.
    const QRect inside(37, 21, 300, 200);
    EXPECT_FALSE(firstDifference(screen.grab(inside).image(), picture.copy(inside)));
    const QRect across(QPoint(outputPixels().width() - 50, 10), QSize(100, 40));
    const Bitmap edge = screen.grab(across);
    EXPECT_EQ(edge.size(), QSize(50, 40));
    EXPECT_FALSE(firstDifference(edge.image(), picture.copy(across.intersected(picture.rect()))));
}

TEST(Screencopy, ASecondGrabSeesTheScreenAsItIsThen)
{
    platform::ScreencopyScreen screen;
    QImage first;
    {
        PictureWindowProcess window(11);
        first = window.shown();
        ASSERT_FALSE(first.isNull());
        EXPECT_FALSE(firstDifference(screen.grabPrimaryMonitor().image(), first));
    }
    PictureWindowProcess window(12);
    const QImage second = window.shown();
    ASSERT_FALSE(second.isNull());
    // The memory of the first grab, released, takes the second: its pixels
    // must be the new ones.
    EXPECT_FALSE(firstDifference(screen.grabPrimaryMonitor().image(), second));
}

TEST(Screencopy, ATurnedOutputIsGrabbedAsTheScreenShowsIt)
{
    platform::ScreencopyScreen screen;
    PictureWindowProcess window(5);
    ASSERT_FALSE(window.shown().isNull());
    for (const char* transform : {"90", "180", "270", "flipped", "flipped-90", "flipped-180", "flipped-270"}) {
        SCOPED_TRACE(transform);
        ASSERT_EQ(0, QProcess::execute(QStringLiteral("swaymsg"), {QStringLiteral("-q"), QStringLiteral("output HEADLESS-1 transform %1").arg(QLatin1String(transform))}));
        // The window is laid out anew for the turned screen; grim, which turns
        // frames its own way, tells when the screen shows it.
        const QImage picture = window.shown();
        ASSERT_FALSE(picture.isNull()) << "the picture window never showed its picture";
        const QSize turned = outputPixels().transposed();
        const bool sideways = QByteArray(transform).contains("90") || QByteArray(transform).contains("270");
        EXPECT_EQ(picture.size(), sideways ? turned : outputPixels());
        EXPECT_EQ(screen.primaryMonitor().size(), picture.size());
        const std::optional<QPoint> wrong = firstDifference(screen.grabPrimaryMonitor().image(), picture);
        EXPECT_FALSE(wrong) << "differs at " << wrong->x() << "," << wrong->y();
    }
    QProcess::execute(QStringLiteral("swaymsg"), {QStringLiteral("-q"), QStringLiteral("output HEADLESS-1 transform normal")});
}

TEST(Screencopy, AGoneCompositorGivesAClearError)
{
    try {
        platform::ScreencopyScreen screen("/nonexistent/wayland-9");
        FAIL() << "connected to nothing";
    } catch (const platform::PlatformError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("无法连接到桌面的 Wayland 合成器"))) << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("/nonexistent/wayland-9"))) << error.what();
    }
}

} // namespace
