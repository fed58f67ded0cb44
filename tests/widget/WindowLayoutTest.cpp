// The main window and the picker as their form descriptions lay them out.
#include "FakeScreen.h"
#include "MakerInfo.h"
#include "Printers.h"
#include "ProgramWindows.h"
#include "Unit1.h"
#include "application/Application.h"
#include "Unit2.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

class WindowLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setScreenSource(std::make_unique<FakeScreen>(platform::Bitmap(640, 480, platform::PixelFormat::Xrgb32)));
        windows = std::make_unique<ProgramWindows>();
        Form1->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }
    void TearDown() override
    {
        QToolTip::hideText();
        windows.reset();
        platform::setScreenSource(nullptr);
    }

    // Rests the pointer on `widget` at `at` and returns the tool tip that shows.
    QWidget* hintOver(QWidget* widget, QPoint at)
    {
        QHelpEvent rest(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &rest);
        QWidget* tip = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("QTipLabel") && w->isVisible())
                    tip = w;
            return tip != nullptr;
        }, 2000);
        return tip;
    }

    std::unique_ptr<ProgramWindows> windows;
};

TEST_F(WindowLayout, TheButtonBarHoldsFiveFlatButtonsInOrder)
{
    struct Expected {
        QToolButton* button;
        const char* caption;
    };
    const QList<Expected> inOrder = {{Form1->SpeedButton1, "抓取屏幕"},
                                     {Form1->SpeedButton2, "保存图片"},
                                     {Form1->SpeedButton3, "到剪贴板"},
                                     {Form1->SpeedButton5, "关于软件"},
                                     {Form1->SpeedButton4, "退出系统"}};
    for (int i = 0; i < inOrder.size(); ++i) {
        QToolButton* button = inOrder[i].button;
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->parentWidget(), Form1->Panel1);
        EXPECT_EQ(button->geometry(), QRect(8 + 104 * i, 8, 97, 49));
        EXPECT_EQ(button->text(), QString::fromUtf8(inOrder[i].caption));
        EXPECT_TRUE(button->autoRaise()); // flat: no frame until the pointer is over it
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(button->toolTip().isEmpty());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        EXPECT_EQ(button->iconSize(), QSize(32, 32));
        EXPECT_FALSE(button->icon().isNull());
    }
}

TEST_F(WindowLayout, BarPictureAreaAndStatusBarFillTheWindowFromTopToBottom)
{
    EXPECT_EQ(Form1->windowTitle(), QString::fromUtf8(maker::Title));
    EXPECT_FALSE(Form1->windowIcon().isNull());
    const int width = Form1->width();
    EXPECT_EQ(Form1->Panel1->geometry(), QRect(0, 0, width, 65));
    EXPECT_EQ(Form1->Panel2->geometry().top(), 65);
    EXPECT_EQ(Form1->Panel2->width(), width);
    EXPECT_EQ(Form1->Panel2->geometry().bottom() + 1, Form1->StatusBar1->geometry().top());
    EXPECT_EQ(Form1->StatusBar1->geometry().bottom() + 1, Form1->height());
    EXPECT_EQ(Form1->Panel2->contentsRect().topLeft(), QPoint(2, 2)); // inside its two bevels

    // The empty picture area before the first capture.
    EXPECT_EQ(Form1->Image1->geometry(), QRect(2, 2, 183, 127));
    EXPECT_EQ(Form1->Image1->picture().graphic(), nullptr);
    EXPECT_FALSE(Form1->Shape1->isVisible());
}

TEST_F(WindowLayout, TheStatusBarHasTheMakersTwoPanels)
{
    EXPECT_EQ(Form1->StatusBar1->height(), 19);
    EXPECT_TRUE(Form1->StatusBar1->isSizeGripEnabled());
    EXPECT_EQ(Form1->StatusPanel1->text(), QString::fromUtf8(maker::Notice));
    EXPECT_EQ(Form1->StatusPanel1->width(), 126);
    EXPECT_EQ(Form1->StatusPanel2->text(), QString::fromUtf8(maker::Contact));
    // The last panel reaches the right end of the bar, up to the size grip.
    EXPECT_GT(Form1->StatusPanel2->geometry().left(), Form1->StatusPanel1->geometry().right());
    EXPECT_GT(Form1->StatusPanel2->geometry().right(), Form1->StatusBar1->width() - 40);

    // Each panel is lowered: shadow along its top, light along its bottom;
    // its text starts a little inside the bevel.
    const QImage bar = Form1->StatusBar1->grab().toImage();
    const QColor face = Form1->StatusBar1->palette().color(QPalette::Window);
    for (QLabel* panel : {Form1->StatusPanel1, Form1->StatusPanel2}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        const QRect at = panel->geometry();
        EXPECT_LT(bar.pixelColor(at.center().x(), at.top()).lightness(), face.lightness());
        EXPECT_GT(bar.pixelColor(at.center().x(), at.bottom()).lightness(), face.lightness());
        int firstInk = at.right();
        for (int x = at.right() - 1; x > at.left(); --x) {
            for (int y = at.top() + 2; y < at.bottom() - 1; ++y) {
                if (bar.pixelColor(x, y).lightness() < face.lightness() / 2)
                    firstInk = x;
            }
        }
        EXPECT_GE(firstInk - at.left(), 3) << "the text runs into the panel's bevel";
    }
}

TEST_F(WindowLayout, TheBandsHintShowsOverTheBandAndTheImagesElsewhere)
{
    // A band over the picture area, its button still held.
    QTest::mousePress(Form1->Image1, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(Form1->Image1, QPoint(120, 80));
    ASSERT_TRUE(Form1->Shape1->isVisible());
    EXPECT_TRUE(Form1->Shape1->testAttribute(Qt::WA_TransparentForMouseEvents)); // the mouse goes to the picture

    ASSERT_NE(hintOver(Form1->Image1, QPoint(60, 50)), nullptr);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("请按鼠标左键开始捕捉"));
    ASSERT_NE(hintOver(Form1->Image1, QPoint(150, 100)), nullptr);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("请按鼠标左键并拖动进行图片剪切"));
    QTest::mouseRelease(Form1->Image1, Qt::LeftButton, {}, QPoint(120, 80));
}

TEST_F(WindowLayout, InThePickerTheBandsHintTakesTheImagesPlaceAndGoesAfterAFewSeconds)
{
    // The picker's image and band say the same: the tip shown for the image
    // must still give way to the band's, at the band.
    ProgramWindows::capture([&] {
        QTest::mousePress(Form2->Image1, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseMove(Form2->Image1, QPoint(220, 160));
        ASSERT_TRUE(Form2->Shape1->isVisible());
        QWidget* imageTip = hintOver(Form2->Image1, QPoint(400, 350));
        ASSERT_NE(imageTip, nullptr);
        const QPoint imageTipAt = imageTip->pos();

        const QPoint inBand = Form2->Image1->mapToGlobal(QPoint(100, 100));
        QHelpEvent rest(QEvent::ToolTip, QPoint(100, 100), inBand);
        QApplication::sendEvent(Form2->Image1, &rest);
        QWidget* bandTip = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("QTipLabel") && w->isVisible() && (w->pos() - inBand).manhattanLength() < 60)
                    bandTip = w;
            return bandTip != nullptr;
        }, 2000)) << "the tip stayed at " << imageTipAt.x() << "," << imageTipAt.y();
        EXPECT_EQ(QToolTip::text(), QString::fromUtf8("请按鼠标左键开始捕捉"));

        // Gone on its own after the hint pause (2.5 s), not Qt's ten seconds.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
        QTest::mouseRelease(Form2->Image1, Qt::LeftButton, {}, QPoint(220, 160));
    });
}

TEST_F(WindowLayout, HintsShowTheirTextsOnLimeGreen)
{
    EXPECT_EQ(Form1->Image1->toolTip(), QString::fromUtf8("请按鼠标左键并拖动进行图片剪切"));
    EXPECT_EQ(Form1->Shape1->toolTip(), QString::fromUtf8("请按鼠标左键开始捕捉"));
    EXPECT_EQ(Form2->Image1->toolTip(), QString::fromUtf8("请按鼠标左键开始捕捉"));
    EXPECT_EQ(Form2->Shape1->toolTip(), QString::fromUtf8("请按鼠标左键开始捕捉"));

    QWidget* tip = hintOver(Form1->Image1, QPoint(20, 20));
    ASSERT_NE(tip, nullptr);
    const QImage shown = tip->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, 2), QColor(0, 255, 0)) << "inside the tip, above its text";
    EXPECT_EQ(Application->HintColor(), QColor(0, 255, 0));
}

TEST_F(WindowLayout, ThePickerShowsItsRedInstructionAtTheTopLeft)
{
    EXPECT_EQ(Form2->windowTitle(), QString::fromUtf8("捕捉屏幕画面"));
    EXPECT_TRUE(Form2->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Form2->Label1->text(), QString::fromUtf8("请按鼠标左键并拖动进行屏幕捕捉"));
    EXPECT_EQ(Form2->Label1->geometry(), QRect(8, 8, 180, 12));
    EXPECT_EQ(Form2->Label1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(Form2->Label1->autoFillBackground()); // a solid field of the window colour
    EXPECT_FALSE(Form2->Shape1->isVisible());

    ProgramWindows::capture([&] {
        EXPECT_TRUE(Form2->Label1->isVisible());
        EXPECT_EQ(Form2->geometry(), Form2->screen()->geometry()); // the whole screen
        // A press on the instruction starts no band; the picker stays open.
        QTest::mouseClick(Form2->Label1, Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::sendPostedEvents(); // anything the click set going has happened
        EXPECT_TRUE(Form2->isVisible());
        EXPECT_TRUE(Form2->Label1->isVisible());
        QTest::mouseClick(Form2->Image1, Qt::LeftButton, {}, QPoint(300, 300));
    });
    ProgramWindows::capture([&] {
        EXPECT_FALSE(Form2->Label1->isVisible()); // gone for the rest of the run
        Form2->close();
    });
}

TEST_F(WindowLayout, TheExitButtonClosesTheMainWindowForGood)
{
    QSignalSpy closed(Form1, &platform::Form::closed);
    Form1->SpeedButton4->click();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(Form1->isVisible());
}

} // namespace
