// The capture on a scaled display (QT_SCALE_FACTOR, set by the test's entry in
// tests/CMakeLists.txt): the picker shows the frozen screen one screen pixel per
// device pixel, the band frames screen pixels, the cut takes exactly the screen
// pixels dragged over, and the main window shows it unscaled.
#include "PictureDifference.h"
#include "ProgramWindows.h"
#include "RootPicture.h"
#include "RoundTrip.h"
#include "Unit1.h"
#include "Unit2.h"
#include "XProbe.h"
#include "x11/XcbScreen.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::Bitmap;

// The screen after Qt has painted and handed its pixels to the server.
Bitmap screenNow(platform::XcbScreen& display, const QRect& rect)
{
    QTest::qWait(150);
    syncWithDisplay();
    return display.grab(rect);
}

TEST(OwnServerScaled, ADragCutsExactlyTheScreenPixelsUnderItAndTheMainWindowShowsThemUnscaled)
{
    const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    ASSERT_GT(factor, 1.0) << "run with QT_SCALE_FACTOR";

    platform::XcbScreen display;
    XProbe probe;
    const QRect primary = display.primaryMonitor();
    const Bitmap pattern = patternBitmap(display.virtualDesktop(), display.pixelFormat(), 23);
    showOnRoot(pattern);

    ProgramWindows windows;
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    EXPECT_DOUBLE_EQ(Form1->devicePixelRatioF(), factor);

    // Edges that fall between logical pixels: odd ones at 2, and ones that are
    // no multiple of 3 at 1.5 (Qt hands widgets positions in whole logical pixels).
    const QRect band(primary.topLeft() + QPoint(41, 70), QSize(60, 30));
    ProgramWindows::capture([&] {
        EXPECT_DOUBLE_EQ(Form2->devicePixelRatioF(), factor);
        const QRectF label = QRectF(Form2->Label1->geometry()).adjusted(0, 0, 1, 1);
        const QRect labelOnScreen =
            QRectF(label.topLeft() * factor, label.size() * factor).toAlignedRect().translated(primary.topLeft());
        EXPECT_EQ(firstDifferenceOutside(screenNow(display, primary), pattern.cut(primary), labelOnScreen), QString())
            << "the picker shows the frozen screen as it was";

        const bool dragged = dragWithPointer(Form2->Image1, band.bottomRight() + QPoint(1, 1), band.topLeft(), [&] {
            EXPECT_EQ(firstDifference(screenNow(display, primary), withBand(pattern, band).cut(primary)), QString())
                << "the band frames the screen pixels it selects";
        });
        EXPECT_TRUE(dragged);
    });

    ASSERT_NE(Form1->Image1->picture().graphic(), nullptr);
    const Bitmap taken = *Form1->Image1->picture().graphic();
    EXPECT_EQ(firstDifference(taken, pattern.cut(band)), QString());

    // Shown one picture pixel per screen pixel at (2, 2) of the panel, on whole
    // screen pixels even where the panel lies between them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    const QPoint client = probe.clientRect(quint32(Form1->winId())).topLeft();
    const QPointF logical = Form1->Image1->mapTo(Form1, QPointF(0, 0)) * factor;
    const QPoint at = client + QPoint(qRound(logical.x()), qRound(logical.y()));
    EXPECT_EQ(firstDifference(screenNow(display, QRect(at, taken.size())), taken), QString());
}

} // namespace
