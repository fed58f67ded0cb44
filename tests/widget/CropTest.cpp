#include "ProgramWindows.h"
#include "TestPictures.h"
#include "Unit1.h"
#include "screen/ScreenSource.h"

#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

// Cropping the main picture by a drag on it, driven through the window as the
// pointer would (so the press grabs the mouse and a double click is a double
// click), and checked on what the window shows as well as on the result.

namespace {

using platform::Bitmap;
using platform::PixelFormat;

QRgb rgb(QRgb pixel)
{
    return pixel & 0xffffff;
}

// What the band's pen makes of the pixel beneath: NOT(pen XOR beneath).
QRgb notXorBlue(QRgb beneath)
{
    return rgb(~(qRgb(0, 0, 255) ^ beneath));
}

class Crop : public ::testing::Test {
protected:
    void SetUp() override
    {
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }

    void showPicture(const Bitmap& picture)
    {
        Form1->Image1->picture().setBitmap(picture);
        QCoreApplication::processEvents();
    }
    const Bitmap* picture() const { return Form1->Image1->picture().graphic(); }

    // Pointer actions at points of the main picture, given to the window.
    QPoint at(QPoint imagePoint) const { return Form1->Image1->mapTo(Form1, imagePoint); }
    QWindow* window() const { return Form1->windowHandle(); }
    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton) { QTest::mousePress(window(), button, {}, at(p)); }
    void moveTo(QPoint p) { QTest::mouseMove(window(), at(p)); }
    void release(QPoint p, Qt::MouseButton button = Qt::LeftButton) { QTest::mouseRelease(window(), button, {}, at(p)); }
    void drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
    {
        press(from, button);
        moveTo((from + to) / 2);
        moveTo(to);
        release(to, button);
    }

    // The window as it stands in its backing store: what the user sees,
    // repaints and all.
    QImage onScreen() const
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return Form1->screen()->grabWindow(Form1->winId()).toImage();
    }

    ProgramWindows windows;
};

// What a pointer action on a 300 x 200 picture does: `cut` is the area the
// main picture becomes, or null when it must stay as it was.
struct Action {
    const char* name;
    Qt::MouseButton button;
    QList<QPoint> path; // press at the first point, move through the others, release at the last
    bool doubleClick;
    QRect cut;
};

void PrintTo(const Action& action, std::ostream* out)
{
    *out << action.name;
}

class CropAction : public Crop, public ::testing::WithParamInterface<Action> {};

TEST_P(CropAction, GivesTheBandsAreaOrLeavesThePicture)
{
    const Action& action = GetParam();
    const Bitmap source = patternBitmap(QSize(300, 200));
    showPicture(source);
    const QRect imageBefore = Form1->Image1->geometry();

    if (action.doubleClick) {
        QTest::mouseDClick(window(), action.button, {}, at(action.path.first()));
    } else {
        press(action.path.first(), action.button);
        for (const QPoint& p : action.path.mid(1))
            moveTo(p);
        release(action.path.last(), action.button);
    }
    EXPECT_FALSE(Form1->Shape1->isVisible());

    ASSERT_NE(picture(), nullptr);
    if (action.cut.isNull()) {
        EXPECT_TRUE(picture()->sharesPixelsWith(source)) << "the picture changed";
        EXPECT_EQ(Form1->Image1->geometry(), imageBefore);
        return;
    }
    ASSERT_EQ(picture()->size(), action.cut.size());
    EXPECT_EQ(Form1->Image1->geometry(), QRect(QPoint(2, 2), action.cut.size()));
    EXPECT_EQ(Form1->x1, action.cut.left());
    EXPECT_EQ(Form1->y1, action.cut.top());
    EXPECT_EQ(Form1->x2, action.cut.left() + action.cut.width());
    EXPECT_EQ(Form1->y2, action.cut.top() + action.cut.height());
    for (int y = 0; y < action.cut.height(); ++y)
        for (int x = 0; x < action.cut.width(); ++x) {
            const QPoint from = action.cut.topLeft() + QPoint(x, y);
            // Beyond the source there is nothing to copy: the new bitmap's white stays.
            const QRgb want = source.image().rect().contains(from) ? patternColour(from.x(), from.y()) : qRgb(255, 255, 255);
            ASSERT_EQ(rgb(picture()->pixelColor(x, y)), rgb(want)) << "at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, CropAction,
    ::testing::Values(
        Action{"DownRight", Qt::LeftButton, {{10, 10}, {110, 60}}, false, QRect(10, 10, 100, 50)},
        Action{"UpLeft", Qt::LeftButton, {{110, 60}, {10, 10}}, false, QRect(10, 10, 100, 50)},
        Action{"UpRight", Qt::LeftButton, {{10, 60}, {110, 10}}, false, QRect(10, 10, 100, 50)},
        Action{"DownLeft", Qt::LeftButton, {{110, 10}, {10, 60}}, false, QRect(10, 10, 100, 50)},
        Action{"LastMoveCounts", Qt::LeftButton, {{10, 10}, {250, 180}, {110, 60}}, false, QRect(10, 10, 100, 50)},
        Action{"RightButtonDrag", Qt::RightButton, {{10, 10}, {110, 60}}, false, QRect(10, 10, 100, 50)},
        Action{"PastTheTopLeft", Qt::LeftButton, {{20, 30}, {-10, -5}}, false, QRect(-10, -5, 30, 35)},
        Action{"LeftClick", Qt::LeftButton, {{50, 50}}, false, QRect()},
        Action{"RightClick", Qt::RightButton, {{50, 50}}, false, QRect()},
        Action{"MiddleClick", Qt::MiddleButton, {{50, 50}}, false, QRect()},
        Action{"DoubleClick", Qt::LeftButton, {{50, 50}}, true, QRect()},
        Action{"AlongTheRow", Qt::LeftButton, {{10, 40}, {200, 40}}, false, QRect()},
        Action{"AlongTheColumn", Qt::LeftButton, {{40, 10}, {40, 150}}, false, QRect()}),
    [](const ::testing::TestParamInfo<Action>& info) { return std::string(info.param.name); });

TEST_F(Crop, BeforeAnyCaptureADragGivesWhiteOfTheBandsSize)
{
    ASSERT_EQ(picture(), nullptr);
    ASSERT_EQ(Form1->Image1->size(), QSize(183, 127));

    QTest::mouseClick(window(), Qt::LeftButton, {}, at(QPoint(40, 40)));
    EXPECT_EQ(picture(), nullptr) << "a click made a picture";

    drag(QPoint(10, 10), QPoint(110, 60));
    ASSERT_NE(picture(), nullptr);
    ASSERT_EQ(picture()->size(), QSize(100, 50));
    EXPECT_EQ(picture()->format(), platform::screen().pixelFormat());
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(rgb(picture()->pixelColor(x, y)), 0xffffffu);
    EXPECT_EQ(Form1->Image1->geometry(), QRect(2, 2, 100, 50));
}

TEST_F(Crop, ADragPastThePanelsEdgeCutsPixelsThatWereNotOnScreen)
{
    const Bitmap source = patternBitmap(QSize(800, 600));
    showPicture(source);
    // Picture rows from `hidden` down lie below the panel: not on screen. The
    // pointer goes down past them, over the status bar, with the button held.
    const int hidden = Form1->Panel2->height() - Form1->Image1->y();
    ASSERT_LT(hidden + 12, 600);
    const QPoint to(420, hidden + 12);
    ASSERT_TRUE(Form1->rect().contains(at(to)));

    drag(QPoint(300, hidden - 40), to);
    ASSERT_NE(picture(), nullptr);
    ASSERT_EQ(picture()->size(), QSize(120, 52));
    for (int y = 0; y < 52; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(rgb(picture()->pixelColor(x, y)), rgb(patternColour(300 + x, hidden - 40 + y)))
                << "at " << x << "," << y;
}

TEST_F(Crop, RepeatedCropsKeepShrinkingThePicture)
{
    showPicture(patternBitmap(QSize(300, 200)));
    drag(QPoint(10, 10), QPoint(110, 60));
    drag(QPoint(70, 45), QPoint(20, 5));
    ASSERT_NE(picture(), nullptr);
    ASSERT_EQ(picture()->size(), QSize(50, 40));
    EXPECT_EQ(Form1->Image1->geometry(), QRect(2, 2, 50, 40));
    EXPECT_EQ(rgb(picture()->pixelColor(0, 0)), rgb(patternColour(30, 15)));
    EXPECT_EQ(rgb(picture()->pixelColor(49, 39)), rgb(patternColour(79, 54)));
    drag(QPoint(1, 1), QPoint(3, 2));
    ASSERT_EQ(picture()->size(), QSize(2, 1));
    EXPECT_EQ(rgb(picture()->pixelColor(1, 0)), rgb(patternColour(32, 16)));
}

TEST_F(Crop, TheBandFramesExactlyThePixelsTheReleaseCutsAndNeverEntersThePicture)
{
    // White on the left, black in the middle, the pattern on the right.
    QImage pixels(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            pixels.setPixel(x, y, x < 100 ? qRgb(255, 255, 255) : x < 200 ? qRgb(0, 0, 0) : patternColour(x, y));
    const Bitmap source = Bitmap::adopt(pixels, PixelFormat::Xrgb32);
    showPicture(source);
    const QRect band(50, 30, 200, 120); // (50, 30) to (250, 150)

    // Out further first, then back: what the band leaves must be repainted.
    press(band.topLeft());
    moveTo(QPoint(280, 190));
    moveTo(QPoint(250, 150));
    const QImage shown = onScreen();
    ASSERT_TRUE(Form1->Shape1->isVisible());
    const QPoint origin = at(QPoint(0, 0));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const bool onFrame = band.contains(x, y) && (x < band.left() + 2 || x > band.right() - 2 ||
                                                         y < band.top() + 2 || y > band.bottom() - 2);
            const QRgb beneath = pixels.pixel(x, y);
            ASSERT_EQ(rgb(shown.pixel(origin + QPoint(x, y))), onFrame ? notXorBlue(beneath) : rgb(beneath))
                << "at picture point " << x << "," << y << (onFrame ? " (frame)" : " (no frame)");
        }
    // Blue over white, yellow over black.
    EXPECT_EQ(rgb(shown.pixel(origin + QPoint(50, 80))), 0x0000ffu);
    EXPECT_EQ(rgb(shown.pixel(origin + QPoint(150, 31))), 0xffff00u);

    release(QPoint(250, 150));
    ASSERT_NE(picture(), nullptr);
    ASSERT_EQ(picture()->size(), band.size());
    const QImage after = onScreen();
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x) {
            const QRgb want = rgb(pixels.pixel(band.left() + x, band.top() + y));
            ASSERT_EQ(rgb(picture()->pixelColor(x, y)), want) << "picture at " << x << "," << y;
            ASSERT_EQ(rgb(after.pixel(origin + QPoint(x, y))), want) << "shown at " << x << "," << y;
        }
    // Where the old picture was shown, the panel shows through.
    const QRgb panel = rgb(Form1->Panel2->palette().color(QPalette::Window).rgb());
    EXPECT_EQ(rgb(after.pixel(origin + QPoint(260, 170))), panel);
    EXPECT_EQ(rgb(after.pixel(origin + QPoint(band.width() + 1, 10))), panel);
}

} // namespace
