/*
 * Runs the capture command from the press of its button to the state it leaves the windows in,
 * over a fake screen that counts and times its grabs. The main window leaves the screen, the
 * screen is grabbed, and the picker shows the grab modally while a callback acts in it. A drag
 * there becomes the main picture, a release without an area leaves the picture alone, and closing
 * the picker cancels. The remaining tests cover keys, a stray release, and captures that fail
 * before the picker can show. The tests act on the global Form1 and Form2, which the fixture sets
 * up anew for each test.
 */
#include "FakeScreen.h"
#include "MakerInfo.h"
#include "ModalWatcher.h"
#include "Printers.h"
#include "ProgramWindows.h"
#include "ShownProgram.h"
#include "TestPictures.h"
#include "Unit1.h"
#include "Unit2.h"
#include "core/PlatformError.h"
#include "uAboutBox.h"

#include <QApplication>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <optional>
#include <gtest/gtest.h>

namespace {

using platform::Bitmap;

// The three windows as start-up makes them, over a fake 640 x 480 screen.
class CaptureFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        program.emplace();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on windows
        // that never came up or with a null `screen`.
        ASSERT_TRUE(ShownProgram::exposed());
        screen = program->screen;
    }
    void TearDown() override { program.reset(); }

    // Runs the capture command; `inPicker` acts on the shown picker.
    static void capture(const std::function<void()>& inPicker) { ProgramWindows::capture(inPicker); }

    // Sends the events straight to the widget, in its own coordinates, with one move halfway:
    // (100, 100) to (40, 70) passes through (70, 85).
    void drag(QWidget* on, QPoint from, QPoint to)
    {
        QTest::mousePress(on, Qt::LeftButton, {}, from);
        QTest::mouseMove(on, (from + to) / 2);
        QTest::mouseMove(on, to);
        QTest::mouseRelease(on, Qt::LeftButton, {}, to);
    }

    // Optional, so that SetUp builds the windows and TearDown destroys them, rather than the
    // fixture's constructor and destructor.
    std::optional<ShownProgram> program;
    // Taken from `program` and not owned: it must not be used once `program` is reset.
    FakeScreen* screen = nullptr;
};

TEST_F(CaptureFlow, ADragInThePickerBecomesTheMainPicture)
{
    capture([&] {
        EXPECT_TRUE(Form2->Label1->isVisible());
        // Dragged up and to the left, so the release point, not the press, is the top left corner
        // of the area.
        drag(Form2->Image1, QPoint(100, 100), QPoint(40, 70));
    });

    EXPECT_EQ(screen->grabs, 1);
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_FALSE(Form1->windowState() & Qt::WindowMinimized);
    const Bitmap* picture = Form1->Image1->picture().graphic();
    ASSERT_NE(picture, nullptr);
    // 100 - 40 wide and 100 - 70 high. The far edge is left out: the last pixel, (59, 29), comes
    // from (40 + 59, 70 + 29) = (99, 99), not from (100, 100).
    EXPECT_EQ(picture->size(), QSize(60, 30));
    EXPECT_EQ(picture->pixelColor(0, 0), patternColour(40, 70));
    EXPECT_EQ(picture->pixelColor(59, 29), patternColour(99, 99));
    EXPECT_EQ(Form1->Image1->geometry(), QRect(2, 2, 60, 30));
    EXPECT_EQ(Form2->x1, 40);
    EXPECT_EQ(Form2->y2, 100);
    EXPECT_FALSE(Form2->Label1->isVisible()); // gone for the rest of the run
}

TEST_F(CaptureFlow, AReleaseWithoutAnAreaKeepsTheMainPicture)
{
    // A first picture of 40 x 50, so that a picture kept can be told from there being none.
    capture([&] { drag(Form2->Image1, QPoint(100, 100), QPoint(140, 150)); });
    // A copy, because the pointer from graphic() need not stay good across captures. Sharing
    // pixels with it is a stricter test than equal colours: a fresh cut that looked the same would
    // fail.
    const Bitmap before = *Form1->Image1->picture().graphic();
    const QRect shownBefore = Form1->Image1->geometry();

    struct Release {
        const char* what;
        std::function<void()> inPicker;
    };
    // Each of these gives an area with no width, no height or neither: the row drag is 190 x 0,
    // the column drag 0 x 190.
    const QList<Release> releases = {
        {"left click", [] { QTest::mouseClick(Form2->Image1, Qt::LeftButton, {}, QPoint(10, 10)); }},
        {"right click", [] { QTest::mouseClick(Form2->Image1, Qt::RightButton, {}, QPoint(10, 10)); }},
        {"middle click", [] { QTest::mouseClick(Form2->Image1, Qt::MiddleButton, {}, QPoint(10, 10)); }},
        {"drag along a row", [this] { drag(Form2->Image1, QPoint(10, 10), QPoint(200, 10)); }},
        {"drag along a column", [this] { drag(Form2->Image1, QPoint(10, 10), QPoint(10, 200)); }},
    };
    for (const Release& release : releases) {
        SCOPED_TRACE(release.what);
        capture(release.inPicker);
        EXPECT_FALSE(Form2->isVisible()); // closed with mrOk all the same
        EXPECT_FALSE(Form1->windowState() & Qt::WindowMinimized);
        EXPECT_TRUE(Form1->Image1->picture().graphic()->sharesPixelsWith(before));
        EXPECT_EQ(Form1->Image1->geometry(), shownBefore);
        EXPECT_FALSE(Form2->Shape1->isVisible());
    }
    // Every capture grabs the screen afresh, even when nothing is kept: the first one and five
    // more make 6.
    EXPECT_EQ(screen->grabs, 1 + int(releases.size()));
}

TEST_F(CaptureFlow, ClosingThePickerBringsTheMainWindowBackMinimised)
{
    capture([&] { Form2->close(); });
    EXPECT_EQ(Form1->Image1->picture().graphic(), nullptr);
    EXPECT_TRUE(Form1->isVisible());
    // Only a cancel leaves the window minimised; a release in the picker, even one without an
    // area, brings it back normal.
    EXPECT_TRUE(Form1->windowState() & Qt::WindowMinimized);
}

TEST_F(CaptureFlow, TheScreenIsReadAtLeast100MillisecondsAfterTheButtonIsPressed)
{
    // The window manager takes its time to take the main window off the screen.
    const auto pressed = std::chrono::steady_clock::now();
    capture([] { Form2->close(); });
    // Without a grab `lastGrabAt` would say nothing about this capture, so the count is checked
    // first.
    ASSERT_EQ(screen->grabs, 1);
    // A lower bound only, so a slow machine cannot fail it.
    EXPECT_GE(screen->lastGrabAt - pressed, std::chrono::milliseconds(100));
}

TEST_F(CaptureFlow, KeysDoNothingInThePickerAndItsCloseCommandCancels)
{
    capture([&] { drag(Form2->Image1, QPoint(100, 100), QPoint(40, 70)); });
    const Bitmap before = *Form1->Image1->picture().graphic();

    const Qt::Key keys[] = {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space, Qt::Key_A};
    // Queued before ShowModal, which blocks until the picker closes; the lambda then runs inside
    // the modal loop, while the locals it captures by reference are still alive.
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitForWindowExposed(Form2))
            return;
        for (const Qt::Key key : keys) {
            SCOPED_TRACE(QKeySequence(key).toString().toStdString());
            QTest::keyClick(Form2, key);
            QCoreApplication::sendPostedEvents(); // anything the key set going has happened
            EXPECT_TRUE(Form2->isVisible());
            EXPECT_EQ(Form2->ModalResult(), platform::mrNone);
            EXPECT_TRUE(Form1->Image1->picture().graphic()->sharesPixelsWith(before));
        }
        Form2->close(); // what the window manager's close command does
    });
    // Called directly instead of through capture(), which does not hand back the modal result.
    EXPECT_EQ(Form2->ShowModal(), platform::mrCancel);
    EXPECT_TRUE(Form1->Image1->picture().graphic()->sharesPixelsWith(before));
}

TEST_F(CaptureFlow, AReleaseWithoutAPressInThePickerTakesNothing)
{
    capture([&] { drag(Form2->Image1, QPoint(100, 100), QPoint(40, 70)); });
    const Bitmap before = *Form1->Image1->picture().graphic();

    capture([&] {
        // A button pressed before the picker showed, released over it.
        const QPointF at(300, 200);
        // Left is the button that changed, and no button is still held, as in a real release. The
        // event lives on the stack because sendEvent does not take ownership.
        QMouseEvent release(QEvent::MouseButtonRelease, at, Form2->Image1->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Form2->Image1, &release);
        // A close that the release had queued would happen here, before the picker is checked to
        // be still open.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(Form2->isVisible());
        EXPECT_TRUE(Form1->Image1->picture().graphic()->sharesPixelsWith(before));
        drag(Form2->Image1, QPoint(10, 10), QPoint(30, 20)); // a press of its own takes a band
    });
    // 30 - 10 by 20 - 10: the size differs from the first picture's 60 x 30, so it can only come
    // from the second drag.
    EXPECT_EQ(Form1->Image1->picture().graphic()->size(), QSize(20, 10));
}

TEST_F(CaptureFlow, WithoutAnX11DisplayTheCaptureSaysSoInTheInterfacesLanguage)
{
    platform::setScreenSource(nullptr); // the platform's own: no X display here
    ModalWatcher watcher;
    // Clicked directly, since the picker never shows and a callback for it would have nothing to
    // act on.
    Form1->SpeedButton1->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.boxes.isEmpty(); }, 5000));
    ASSERT_EQ(watcher.boxes.size(), 1);
    // The technical detail after the Chinese text: which display the session has.
    EXPECT_TRUE(watcher.boxes[0].text.startsWith(QString::fromUtf8("屏幕捕捉需要 X11 或 Wayland 显示。(")));
    EXPECT_TRUE(watcher.boxes[0].text.contains(QLatin1String("offscreen)")));
    EXPECT_FALSE(Form2->isVisible());
}

TEST_F(CaptureFlow, AFailedGrabIsReportedAndTheWindowComesBackNormal)
{
    screen->failWith = [] { throw platform::PlatformError("Out of system resources"); };
    // Made before the click, so that it is already watching when the error box appears.
    ModalWatcher watcher;
    Form1->SpeedButton1->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.boxes.isEmpty(); }, 5000));

    ASSERT_EQ(watcher.boxes.size(), 1);
    EXPECT_EQ(watcher.boxes[0].caption, QString::fromUtf8(maker::Title));
    // The box adds the full stop; the exception's text has none.
    EXPECT_EQ(watcher.boxes[0].text, "Out of system resources.");
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_FALSE(Form1->windowState() & Qt::WindowMinimized);
}

} // namespace
