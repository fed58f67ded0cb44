/*
 * Replays mouse drags on a SelectionBand and cuts rectangles out of bitmaps. A drag goes through
 * pressBand, any number of moveBand calls and releaseBand, which returns the rectangle; a move
 * before the press or after the release is refused. The cut tests use no band: they paint or
 * create a Bitmap, cut it and read back size, format and single pixels.
 */
#include "graphics/Bitmap.h"
#include "SelectionBand.h"

#include <gtest/gtest.h>

namespace {

// One drag and the rectangle it must give, with left and top as the smaller coordinates whichever
// way the pointer went.
struct Drag {
    QPoint from;
    QList<QPoint> moves;
    QRect cut;
};

class BandDrag : public ::testing::TestWithParam<Drag> {};

TEST_P(BandDrag, SpansAnchorAndPointerWhicheverWayItGoes)
{
    const Drag& drag = GetParam();
    SelectionBand band;
    band.pressBand(drag.from.x(), drag.from.y());
    EXPECT_TRUE(band.bandVisible());
    // A press alone already shows a band, with no extent, at the anchor.
    EXPECT_EQ(band.bandBounds(), QRect(drag.from, QSize(0, 0)));
    for (const QPoint& p : drag.moves)
        EXPECT_TRUE(band.moveBand(p.x(), p.y()));

    const QRect cut = band.releaseBand();
    EXPECT_EQ(cut, drag.cut);
    EXPECT_FALSE(band.bandVisible());
    EXPECT_EQ(band.x1, drag.cut.left());
    EXPECT_EQ(band.y1, drag.cut.top());
    // The far corner is left plus width, not QRect::right(), which is one less: for a band from 40
    // to 100 it would say 99.
    EXPECT_EQ(band.x2, drag.cut.left() + drag.cut.width());
    EXPECT_EQ(band.y2, drag.cut.top() + drag.cut.height());
}

// In the last row the pointer goes from 10 to -20 across and from 10 to -5 down, so the left edge
// is -20, the top -5 and the size 30 by 15.
INSTANTIATE_TEST_SUITE_P(
    Drags, BandDrag,
    ::testing::Values(Drag{{100, 100}, {{40, 70}}, QRect(40, 70, 60, 30)},            // up and left
                      Drag{{40, 70}, {{100, 100}}, QRect(40, 70, 60, 30)},            // down and right
                      Drag{{40, 100}, {{100, 70}}, QRect(40, 70, 60, 30)},            // up and right
                      Drag{{10, 10}, {{500, 500}, {110, 60}}, QRect(10, 10, 100, 50)}, // the last move counts
                      Drag{{5, 5}, {}, QRect(5, 5, 0, 0)},                             // a click
                      Drag{{5, 5}, {{5, 90}}, QRect(5, 5, 0, 85)},                     // on the press column
                      Drag{{10, 10}, {{-20, -5}}, QRect(-20, -5, 30, 15)}));           // past the edge, not clamped

TEST(SelectionBand, MovesWithoutABandChangeNothing)
{
    SelectionBand band;
    EXPECT_FALSE(band.moveBand(50, 50));
    band.pressBand(1, 2);
    band.releaseBand();
    EXPECT_FALSE(band.moveBand(50, 50));
    // The rectangle stays readable after the release, and the refused move has not stretched it
    // towards 50, 50.
    EXPECT_EQ(band.bandBounds(), QRect(1, 2, 0, 0));
}

TEST(Cut, TakesThePixelsUnderTheBandAndWhiteBeyondThePicture)
{
    platform::Bitmap source(4, 3, platform::PixelFormat::Xrgb32);
    // QImage copies on write, so what is painted here need not reach source; adopt makes a bitmap
    // of the painted image. Red holds the column times ten and green the row times ten, so a
    // colour tells which pixel it came from.
    QImage pixels = source.image();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.setPixel(x, y, qRgb(x * 10, y * 10, 7));
    source = platform::Bitmap::adopt(pixels, platform::PixelFormat::Xrgb32);

    const platform::Bitmap inside = source.cut(QRect(1, 1, 2, 2));
    EXPECT_EQ(inside.size(), QSize(2, 2));
    EXPECT_EQ(inside.pixelColor(0, 0), qRgb(10, 10, 7));
    EXPECT_EQ(inside.pixelColor(1, 1), qRgb(20, 20, 7));

    // The rectangle covers columns -1 to 1 and rows 2 to 4, of which the picture has only columns
    // 0 and 1 in row 2. Pixel 1, 0 of the cut is therefore source pixel 0, 2.
    const platform::Bitmap across = source.cut(QRect(-1, 2, 3, 3)); // left of and below the picture
    EXPECT_EQ(across.size(), QSize(3, 3));
    EXPECT_EQ(across.pixelColor(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(across.pixelColor(1, 0), qRgb(0, 20, 7));
    EXPECT_EQ(across.pixelColor(2, 0), qRgb(10, 20, 7));
    EXPECT_EQ(across.pixelColor(1, 1), qRgb(255, 255, 255));

    // A cut without width is empty yet keeps the height asked for.
    EXPECT_TRUE(source.cut(QRect(1, 1, 0, 2)).isEmpty());
    EXPECT_EQ(source.cut(QRect(1, 1, 0, 2)).height(), 2);
}

TEST(Cut, KeepsTheLayoutOfEveryPixelFormat)
{
    for (auto format : {platform::PixelFormat::Xrgb32, platform::PixelFormat::Bgr24, platform::PixelFormat::Rgb565,
                        platform::PixelFormat::Rgb555, platform::PixelFormat::Indexed8, platform::PixelFormat::Indexed4,
                        platform::PixelFormat::Indexed1}) {
        const platform::Bitmap source(8, 8, format);
        const platform::Bitmap cut = source.cut(QRect(2, 3, 4, 2));
        EXPECT_EQ(cut.format(), format);
        EXPECT_EQ(cut.bitsPerPixel(), source.bitsPerPixel());
        // In the indexed formats a pixel is only a number, so reading white needs a colour table
        // in the cut as well.
        EXPECT_EQ(cut.pixelColor(0, 0), qRgb(255, 255, 255)) << int(format);
    }
}

} // namespace
