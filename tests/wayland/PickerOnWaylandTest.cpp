// The picker on a Wayland output at the scale its entry sets (1 or 2): full
// screen on the output, the frozen screen one picture pixel per device pixel,
// the band over exactly the device pixels it selects, and the cut in device
// pixels.
#include "PictureDifference.h"
#include "ProgramWindows.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WaylandDesktop.h"
#include "screen/ScreenSource.h"

#include <gtest/gtest.h>

namespace {

using platform::Bitmap;

Bitmap grimBitmap(const QImage& screen)
{
    return Bitmap::adopt(screen.convertToFormat(QImage::Format_RGB32), platform::PixelFormat::Xrgb32);
}

// Waits up to 10 s for the screen to show `expected` (`except` aside); the
// last difference seen when it never does.
QString screenComesToShow(const Bitmap& expected, const QRect& except = {})
{
    QString difference;
    const bool shown = QTest::qWaitFor([&] {
        const QImage screen = grimShot();
        difference = screen.isNull() ? QStringLiteral("grim read nothing") : firstDifferenceOutside(grimBitmap(screen), expected, except);
        return difference.isEmpty();
    }, 10000);
    return shown ? QString() : difference;
}

TEST(PickerOnWayland, ShowsTheFrozenScreenPixelForPixelAndCutsWhatTheBandFrames)
{
    PictureWindowProcess background(41);
    const QImage shown = background.shown();
    ASSERT_FALSE(shown.isNull()) << "the picture window never showed its picture";
    const Bitmap picture = grimBitmap(shown);
    platform::setScreenSource(nullptr);
    ProgramWindows windows;

    // In device pixels. The test's mouse events carry whole logical pixels,
    // so at scale 2 they reach even device pixels only.
    const QRect band(QPoint(40, 70), QSize(60, 30));
    ProgramWindows::capture([&] {
        const qreal ratio = Form2->devicePixelRatioF();
        EXPECT_EQ((QSizeF(Form2->size()) * ratio).toSize(), outputPixels()) << "the picker fills the output";
        const QRectF label = QRectF(Form2->Label1->geometry()).adjusted(0, 0, 1, 1);
        const QRect labelOnScreen = QRectF(label.topLeft() * ratio, label.size() * ratio).toAlignedRect();
        EXPECT_EQ(screenComesToShow(picture, labelOnScreen), QString()) << "the picker shows the frozen screen as it was";

        const auto logical = [ratio](QPoint device) { return (QPointF(device) / ratio).toPoint(); };
        QTest::mousePress(Form2->Image1, Qt::LeftButton, {}, logical(band.bottomRight() + QPoint(1, 1)));
        QTest::mouseMove(Form2->Image1, logical(band.topLeft()));
        EXPECT_EQ(screenComesToShow(withBand(picture, band)), QString()) << "the band frames the screen pixels it selects";
        QTest::mouseRelease(Form2->Image1, Qt::LeftButton, {}, logical(band.topLeft()));
    });
    ASSERT_NE(Form1->Image1->picture().graphic(), nullptr);
    EXPECT_EQ(firstDifference(*Form1->Image1->picture().graphic(), picture.cut(band)), QString());
}

} // namespace
