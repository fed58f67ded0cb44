// An output at scale 1.5 (sway 1.7 tells clients 2 and scales their pictures
// down): the screen copy still takes every device pixel of the output, as
// grim reads them, and reports the output at its size in device pixels; the
// picker lays the frozen screen where the screen was.
#include "FakeScreen.h"
#include "ProgramWindows.h"
#include "Unit1.h"
#include "Unit2.h"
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

namespace {

// Four plain quarters meeting at `centre`. Scaling keeps a plain area's colour,
// so where the screen shows each colour tells where the picture lies.
const QRgb quarterColours[] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(220, 220, 40)};

QImage quarters(QSize size, QPoint centre)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, quarterColours[(x >= centre.x() ? 1 : 0) + (y >= centre.y() ? 2 : 0)]);
    return image;
}

// Whether `screen` shows each quarter's colour up to `margin` pixels from
// where the quarters meet and from the screen's edges (the label's corner aside).
bool showsQuartersAt(const QImage& screen, QPoint centre, int margin)
{
    if (screen.isNull())
        return false;
    const int right = screen.width() - 1 - margin, bottom = screen.height() - 1 - margin;
    const struct {
        QPoint at;
        int quarter;
    } probes[] = {
        {{margin, 60}, 0}, {{centre.x() - margin, centre.y() - margin}, 0},
        {{centre.x() + margin, margin}, 1}, {{right, centre.y() - margin}, 1},
        {{margin, centre.y() + margin}, 2}, {{centre.x() - margin, bottom}, 2},
        {{centre.x() + margin, centre.y() + margin}, 3}, {{right, bottom}, 3},
    };
    for (const auto& probe : probes)
        if ((screen.pixel(probe.at) & 0xffffff) != (quarterColours[probe.quarter] & 0xffffff))
            return false;
    return true;
}

// Qt 6.4 draws a window at scale 1.5 at scale 2 and sway scales it down, so
// the picker cannot show the frozen screen one to one: it draws it to the
// compositor's scale instead, so that it lies where the screen was, and the
// cut still takes exact device pixels from where the pointer is.
TEST(FractionalScale, ThePickerLaysTheFrozenScreenWhereItWasAndCutsDevicePixels)
{
    const QSize output = outputPixels();
    const QPoint centre(output.width() / 2, output.height() / 2);
    const QImage picture = quarters(output, centre);
    platform::setScreenSource(std::make_unique<FakeScreen>(platform::Bitmap::adopt(picture, platform::PixelFormat::Xrgb32)));
    ProgramWindows windows;

    // Whole logical pixels that are whole device pixels at 1.5: even ones.
    const QRect band(QPoint(750, 450), QSize(30, 60)); // across where the quarters meet
    ProgramWindows::capture([&] {
        EXPECT_EQ(Form2->Image1->pixelRatio(), 1.5);
        EXPECT_TRUE(QTest::qWaitFor([&] { return showsQuartersAt(grimShot(), centre, 3); }, 10000))
            << "the frozen screen does not lie where the screen was";
        QTest::mousePress(Form2->Image1, Qt::LeftButton, {}, band.topLeft() / 1.5);
        QTest::mouseMove(Form2->Image1, (band.bottomRight() + QPoint(1, 1)) / 1.5);
        QTest::mouseRelease(Form2->Image1, Qt::LeftButton, {}, (band.bottomRight() + QPoint(1, 1)) / 1.5);
    });
    ASSERT_NE(Form1->Image1->picture().graphic(), nullptr);
    const std::optional<QPoint> wrong = firstDifference(Form1->Image1->picture().graphic()->image(), picture.copy(band));
    EXPECT_FALSE(wrong) << "the cut differs at " << wrong->x() << "," << wrong->y();
    platform::setScreenSource(nullptr);
}

} // namespace
