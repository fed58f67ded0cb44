/*
 * Shows the about box modally and checks what closes it, where it comes up, what it draws and what
 * it keeps from one showing to the next. ShowModal returns only when the box is closed, so
 * showModal queues a test's actions first and they run inside the modal loop. Those actions must
 * close the box themselves. Each test gets a new box in the global AboutBox, so a kept position or
 * link colour can only come from an earlier showing in the same test.
 */
#include "uAboutBox.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

using platform::mrCancel;
using platform::mrNone;

// Counts the key presses that reach the box or one of its controls.
class KeyCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application also sees events for windows and other objects that are not
        // widgets, so the type is checked before the cast.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == AboutBox)
            ++presses;
        // False lets the event go on to its receiver; the box must still get the key for the test
        // to mean anything.
        return false;
    }
};

class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override { AboutBox = new TAboutBox; }
    void TearDown() override
    {
        delete AboutBox;
        AboutBox = nullptr;
    }

    // Shows the box modally; `inBox` acts on it once it is on the screen and
    // must close it. Returns the modal result.
    int showModal(std::function<void()> inBox)
    {
        // The zero timer fires once the modal loop runs. Capturing by reference works because this
        // call is still waiting in ShowModal then.
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(AboutBox));
            inBox();
            // Without this, actions that forget to close the box would hang the run. A box that
            // already has its result is left alone.
            if (AboutBox->isVisible() && AboutBox->ModalResult() == mrNone) {
                ADD_FAILURE() << "the box was left open";
                AboutBox->SpeedButton1->click();
            }
        });
        return AboutBox->ShowModal();
    }
};

TEST_F(AboutBoxTest, EnterAndEscapeLeaveItOpen)
{
    KeyCounter keys;
    // Set on the application because a key goes to whichever control has the focus.
    qApp->installEventFilter(&keys);
    const int result = showModal([&] {
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(AboutBox->windowHandle(), key);
            // Lets a close that a key may have queued take effect before the checks.
            QCoreApplication::processEvents();
            EXPECT_TRUE(AboutBox->isVisible()) << "after key " << key;
            EXPECT_EQ(AboutBox->ModalResult(), mrNone) << "after key " << key;
        }
        AboutBox->SpeedButton1->click();
    });
    qApp->removeEventFilter(&keys);
    // A lower bound, since a key that a control ignores is offered to its parent and counted
    // again.
    EXPECT_GE(keys.presses, 3); // the keys did reach the box
    EXPECT_FALSE(AboutBox->OKButton->isVisible());
    EXPECT_EQ(result, mrCancel);
}

TEST_F(AboutBoxTest, TheCloseGlyphAndTheCloseBoxBothAnswerCancel)
{
    const struct {
        const char* way;
        std::function<void()> close;
    } ways[] = {
        {"close glyph", [] { QTest::mouseClick(AboutBox->SpeedButton1, Qt::LeftButton); }},
        {"close box", [] { AboutBox->windowHandle()->close(); }}, // what the window manager's close asks
    };
    // Both ways use the same box, so the second pass also shows that it can be opened again after
    // closing.
    for (const auto& way : ways) {
        EXPECT_EQ(showModal(way.close), mrCancel) << way.way;
        EXPECT_FALSE(AboutBox->isVisible()) << way.way;
    }
}

TEST_F(AboutBoxTest, ComesUpCentredFirstAndLaterWhereItWasLastClosed)
{
    // May start away from (0, 0) with several screens, hence the added topLeft. On a single 1024 x
    // 768 screen the box belongs at (359, 280), the half pixel of 561 / 2 being dropped.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    showModal([&] {
        // The 306 x 207 frame is what gets centred.
        EXPECT_EQ(AboutBox->pos(), desktop.topLeft() + QPoint((desktop.width() - 306) / 2, (desktop.height() - 207) / 2));
        AboutBox->move(37, 59);
        AboutBox->SpeedButton1->click();
    });
    showModal([&] {
        EXPECT_EQ(AboutBox->pos(), QPoint(37, 59));
        AboutBox->SpeedButton1->click();
    });
}

TEST_F(AboutBoxTest, ShowsTheLogoFromItsFormData)
{
    const platform::Bitmap* logo = AboutBox->ProgramIcon->picture().graphic();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(130, 60));
    EXPECT_EQ(AboutBox->ProgramIcon->geometry(), QRect(8, 8, 130, 60));
    // The ranges leave room for small colour shifts: green from 112 to 128, blue from 162 to 178.
    const QRgb badge = logo->pixelColor(8, 30); // drawn in teal, 0 120 170
    EXPECT_LT(qRed(badge), 12);
    EXPECT_NEAR(qGreen(badge), 120, 8);
    EXPECT_NEAR(qBlue(badge), 170, 8);
}

TEST_F(AboutBoxTest, ResizingTheFrameMovesNoControl)
{
    QList<QRect> before;
    // Includes nested controls. The list is kept so that before[i] and controls[i] stay the same
    // control after the resize.
    const QList<QWidget*> controls = AboutBox->findChildren<QWidget*>();
    for (const QWidget* control : controls)
        before << control->geometry();
    showModal([&] {
        AboutBox->resize(520, 390);
        QCoreApplication::processEvents();
        EXPECT_EQ(AboutBox->size(), QSize(520, 390));
        AboutBox->SpeedButton1->click();
    });
    for (int i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->geometry(), before[i]) << controls[i]->objectName().toStdString();
}

TEST_F(AboutBoxTest, APressedLinkIsStillFuchsiaWhenTheBoxComesBack)
{
    showModal([] {
        // Only this link is pressed; cwHyperLink2 is the comparison that must still be blue in the
        // second showing.
        QTest::mouseClick(AboutBox->cwHyperLink4, Qt::LeftButton);
        AboutBox->SpeedButton1->click();
    });
    showModal([] {
        EXPECT_EQ(AboutBox->cwHyperLink4->linkColor(), QColor(255, 0, 255));
        EXPECT_EQ(AboutBox->cwHyperLink2->linkColor(), QColor(0, 0, 255));
        AboutBox->SpeedButton1->click();
    });
}

} // namespace
