#include "StandInBrowser.h"
#include "widgets/TcwHyperLink.h"

#include <QCursor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using platform::TcwHyperLink;

const QRgb blue = qRgb(0, 0, 255);
const QRgb red = qRgb(255, 0, 0);
const QRgb fuchsia = qRgb(255, 0, 255);

// One link in a window of its own, away from where the X pointer rests.
class HyperLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        StandInBrowser::instance(); // before anything opens an address
        window.setGeometry(40, 40, 320, 80);
        link = new TcwHyperLink(&window);
        link->setGeometry(10, 10, 84, 15); // a nominal size, which the caption overrides
        link->setCaption(QStringLiteral("www.morvalen.example"));
        link->setTarget(QStringLiteral("https://www.morvalen.example/"));
        pointOutside();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { StandInBrowser::instance().releaseAndClear(); }

    // The X pointer itself moves, so that the enter and leave events come
    // from the X server as they would for a user; returns once Qt has told
    // the link whether it is under the pointer.
    void pointTo(QPoint inWindow)
    {
        QCursor::setPos(window.mapToGlobal(inWindow));
        const bool over = link->geometry().contains(inWindow);
        EXPECT_TRUE(QTest::qWaitFor([&] { return link->underMouse() == over; }, 5000)) << "pointer never reached the link";
    }
    void pointOutside() { QCursor::setPos(QPoint(700, 500)); }
    QPoint onLink() const { return link->geometry().center(); }
    QPoint offLink() const { return QPoint(200, 60); }
    // The buttons, as the window system reports them to the window.
    QWindow* handle() { return window.windowHandle(); }

    // The link colours that appear, pixel-exact, in the link's drawing.
    QSet<QRgb> drawnColours() const
    {
        const QImage drawing = link->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QSet<QRgb> found;
        for (int y = 0; y < drawing.height(); ++y)
            for (int x = 0; x < drawing.width(); ++x) {
                const QRgb pixel = drawing.pixel(x, y) | 0xff000000;
                if (pixel == blue || pixel == red || pixel == fuchsia)
                    found.insert(pixel);
            }
        return found;
    }

    QWidget window;
    TcwHyperLink* link = nullptr;
};

TEST_F(HyperLink, TakesTheSizeOfItsCaptionInItsOwnBoldUnderlinedFont)
{
    // The window's font does not reach the link.
    QFont big(QStringLiteral("DejaVu Serif"));
    big.setPixelSize(20);
    window.setFont(big);

    const QFontInfo face(link->font());
    EXPECT_TRUE(face.bold());
    EXPECT_TRUE(face.underline());
    EXPECT_EQ(face.pixelSize(), qRound(8.0 * link->logicalDpiY() / 72.0));
    EXPECT_EQ(link->font().family(), QStringLiteral("MS Sans Serif")); // what fontconfig stands in for

    const QFontMetrics metrics(link->font());
    for (const QString& caption : {QString(), QStringLiteral("QQ"), QStringLiteral("QQ: 0005550101"),
                                  QStringLiteral("https://a-caption-much-longer-than-its-nominal-width.example/")}) {
        link->setCaption(caption);
        EXPECT_EQ(link->size(), QSize(metrics.horizontalAdvance(caption) + 6, metrics.height() + 2))
            << caption.toStdString();
    }
}

TEST_F(HyperLink, DrawsItsCaptionThreePixelsInAndOneDownOnTheDialogFace)
{
    const QImage drawing = link->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb face = window.palette().color(QPalette::Window).rgb();
    for (int x = 0; x < drawing.width(); ++x)
        ASSERT_EQ(drawing.pixel(x, 0), face) << "top row, x " << x;
    for (int y = 0; y < drawing.height(); ++y)
        for (int x = 0; x < 3; ++x)
            ASSERT_EQ(drawing.pixel(x, y), face) << x << "," << y;
    // The underline runs under the caption's width, starting 3 pixels in (its
    // last pixel may fall to the rounding of the line's end).
    int underline = -1;
    for (int y = 1; y < drawing.height() && underline < 0; ++y)
        if (drawing.pixel(3, y) == blue && drawing.pixel(drawing.width() / 2, y) == blue)
            underline = y;
    ASSERT_GE(underline, 1);
    int end = 3;
    while (end < drawing.width() && drawing.pixel(end, underline) == blue)
        ++end;
    EXPECT_GE(end, drawing.width() - 4);
    EXPECT_LE(end, drawing.width() - 3);
}

TEST_F(HyperLink, IsBlueThenRedUnderThePointerAndFuchsiaOncePressed)
{
    enum Act { Nothing, PointerOn, PointerOff, LeftPress, LeftRelease };
    const struct {
        const char* step;
        Act act;
        QRgb colour;
    } steps[] = {
        {"shown", Nothing, blue},
        {"pointer on", PointerOn, red},
        {"pointer off", PointerOff, blue},
        {"pointer on again", PointerOn, red},
        {"left press", LeftPress, red},
        {"left release", LeftRelease, red},
        {"pointer off after the press", PointerOff, fuchsia},
        {"pointer on once more", PointerOn, red},
        {"pointer off for good", PointerOff, fuchsia},
    };
    for (const auto& step : steps) {
        switch (step.act) {
        case Nothing: break;
        case PointerOn: pointTo(onLink()); break;
        case PointerOff: pointTo(offLink()); break;
        case LeftPress: QTest::mousePress(handle(), Qt::LeftButton, {}, onLink()); break;
        case LeftRelease: QTest::mouseRelease(handle(), Qt::LeftButton, {}, onLink()); break;
        }
        EXPECT_EQ(link->textColor().rgb(), step.colour) << step.step;
        EXPECT_EQ(drawnColours(), QSet<QRgb>{step.colour}) << step.step;
    }
    EXPECT_EQ(StandInBrowser::instance().settle(1), QStringList{link->target()});
}

TEST_F(HyperLink, ComesBackInItsLinkColourAfterItsWindowClosedUnderThePointer)
{
    pointTo(onLink());
    ASSERT_EQ(link->textColor().rgb(), red);
    window.close();
    pointOutside(); // where no leave event reaches the closed window
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(link->textColor().rgb(), blue);
    EXPECT_EQ(drawnColours(), QSet<QRgb>{blue});
}

TEST_F(HyperLink, OpensOnTheLeftPressAloneNotOnTheRelease)
{
    pointTo(onLink());
    for (const Qt::MouseButton other : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(handle(), other, {}, onLink());
        EXPECT_EQ(link->linkColor().rgb(), blue) << "after button " << other;
    }
    QTest::mousePress(handle(), Qt::LeftButton, {}, onLink());
    // The browser is asked while the button is still down.
    EXPECT_EQ(StandInBrowser::instance().settle(1), QStringList{link->target()});
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, onLink());
    EXPECT_EQ(StandInBrowser::instance().settle(1), QStringList{link->target()});
}

TEST_F(HyperLink, ADoubleClickOpensOnceAndEachFurtherPressAgain)
{
    pointTo(onLink());
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, onLink());
    EXPECT_EQ(StandInBrowser::instance().settle(1).size(), 1);
    QTest::mouseClick(handle(), Qt::LeftButton, {}, onLink());
    EXPECT_EQ(StandInBrowser::instance().settle(2).size(), 2);
}

TEST_F(HyperLink, OpeningDoesNotWaitForTheBrowser)
{
    pointTo(onLink());
    QTest::mousePress(handle(), Qt::LeftButton, {}, onLink());
    // The press has returned; the browser has been asked and is still busy.
    EXPECT_EQ(StandInBrowser::instance().settle(1), QStringList{link->target()});
    EXPECT_TRUE(StandInBrowser::instance().finished().isEmpty());
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, onLink());
}

} // namespace
