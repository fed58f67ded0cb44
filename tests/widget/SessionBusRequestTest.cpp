// Requests that reach the running program over the session bus: another start
// of the program (the hand-over), the desktop's menu, any other peer. These
// suites need a session bus of their own (their ctest entry starts one with
// dbus-run-session); the plain widget entry leaves them out.
#include "FakeDesktop.h"
#include "FakeScreen.h"
#include "MakerInfo.h"
#include "ModalWatcher.h"
#include "ProgramWindows.h"
#include "ShownProgram.h"
#include "TestPictures.h"
#include "Unit1.h"
#include "Unit2.h"
#include "application/Application.h"
#include "dbus/ApplicationPath.h"
#include "dbus/HandOver.h"
#include "uAboutBox.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QTest>
#include <atomic>
#include <optional>
#include <thread>
#include <gtest/gtest.h>

namespace {

const std::string AppId = maker::ApplicationId;

// A start's hand-over, from a thread of its own: the program that answers it
// is this process, whose event loop must keep running meanwhile.
platform::HandOverResult handOverFromAnotherStart(const std::string& action)
{
    std::atomic<bool> done = false;
    platform::HandOverResult result;
    std::thread start([&] {
        result = platform::handOver(AppId, action, 5000);
        done = true;
    });
    const bool answered = QTest::qWaitFor([&] { return done.load(); }, 10000);
    start.join();
    EXPECT_TRUE(answered);
    return result;
}

// Any peer's call on the program's interface, from a bus connection of its own.
QDBusMessage callAsPeer(const QString& method, const QVariantList& arguments)
{
    QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("peer"));
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromUtf8(maker::ApplicationId),
                                                       QString::fromStdString(platform::applicationObjectPath(AppId)),
                                                       QStringLiteral("org.freedesktop.Application"), method);
    call.setArguments(arguments);
    QDBusPendingCall pending = peer.asyncCall(call, 5000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 10000));
    return pending.reply();
}

class SessionBusRequests : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(Application->ClaimSingleInstance()); }

    void SetUp() override
    {
        // A tray to hide to: the offscreen platform has none of its own.
        program.emplace(std::make_unique<FakeDesktop>(true));
        ASSERT_TRUE(ShownProgram::exposed());
        screen = program->screen;
    }
    void TearDown() override { program.reset(); }

    static void toTheTray()
    {
        Application->Minimize();
        ASSERT_TRUE(Form1->isHidden());
        ASSERT_TRUE(Form1->N1->isEnabled());
    }

    // What a request queued behind the answer starts, it has started once the
    // events now pending have run.
    static void runPendingRequests()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    static void drag(QWidget* on, QPoint from, QPoint to)
    {
        QTest::mousePress(on, Qt::LeftButton, {}, from);
        QTest::mouseMove(on, (from + to) / 2);
        QTest::mouseMove(on, to);
        QTest::mouseRelease(on, Qt::LeftButton, {}, to);
    }

    std::optional<ShownProgram> program;
    FakeScreen* screen = nullptr;
};

TEST_F(SessionBusRequests, ASecondStartBringsTheWindowBackFromTheTray)
{
    toTheTray();

    EXPECT_EQ(handOverFromAnotherStart("").outcome, platform::HandOverResult::Handed);

    ASSERT_TRUE(QTest::qWaitFor([] { return Form1->isVisible(); }, 5000));
    EXPECT_FALSE(Form1->isMinimized());
    EXPECT_FALSE(Application->isMinimized());
    EXPECT_FALSE(Form1->N1->isEnabled()); // the tray menu says "shown"
    EXPECT_TRUE(Form1->N2->isEnabled());
    EXPECT_EQ(screen->grabs, 0);
}

TEST_F(SessionBusRequests, ACaptureRequestRunsTheCaptureCommandFromTheTray)
{
    toTheTray();
    bool pickerShown = false;
    const auto watch = ProgramWindows::whenPickerShows([&] {
        pickerShown = true;
        EXPECT_TRUE(Form1->isHidden());
        drag(Form2->Image1, QPoint(100, 100), QPoint(40, 70));
    });

    EXPECT_EQ(handOverFromAnotherStart(TForm1::CaptureAction).outcome, platform::HandOverResult::Handed);

    ASSERT_TRUE(QTest::qWaitFor([&] { return pickerShown && Form1->isVisible(); }, 5000));
    EXPECT_EQ(screen->grabs, 1);
    EXPECT_FALSE(Form1->isMinimized());
    const platform::Bitmap* picture = Form1->Image1->picture().graphic();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(60, 30));
    EXPECT_EQ(picture->pixelColor(0, 0), patternColour(40, 70));
    // Out of the tray for good: the menu says so, and the user's next
    // minimise hides the window to the tray again.
    EXPECT_FALSE(Form1->N1->isEnabled());
    EXPECT_TRUE(Form1->N2->isEnabled());
    Application->Minimize();
    EXPECT_TRUE(Form1->isHidden());
    EXPECT_TRUE(Form1->N1->isEnabled());
}

TEST_F(SessionBusRequests, RequestsWhileThePickerIsOpenStartNothingNew)
{
    const auto watch = ProgramWindows::whenPickerShows([&] {
        EXPECT_EQ(handOverFromAnotherStart(TForm1::CaptureAction).outcome, platform::HandOverResult::Handed);
        EXPECT_EQ(handOverFromAnotherStart("").outcome, platform::HandOverResult::Handed);
        runPendingRequests();
        EXPECT_EQ(screen->grabs, 1);
        EXPECT_TRUE(Form2->isVisible());
        EXPECT_TRUE(Form1->isHidden()); // not brought back under the picker
        drag(Form2->Image1, QPoint(10, 10), QPoint(30, 20));
    });
    ProgramWindows::capture([] {}); // the watch above acts in the picker

    EXPECT_EQ(screen->grabs, 1);
    EXPECT_TRUE(Form1->isVisible());
    ASSERT_NE(Form1->Image1->picture().graphic(), nullptr);
    EXPECT_EQ(Form1->Image1->picture().graphic()->size(), QSize(20, 10));
}

TEST_F(SessionBusRequests, ACaptureRequestWhileTheAboutBoxIsOpenLeavesItOpen)
{
    ModalWatcher watcher;
    bool aboutWasOpen = false;
    watcher.onModal = [&](QWidget* modal) {
        if (modal != AboutBox)
            return;
        EXPECT_EQ(handOverFromAnotherStart(TForm1::CaptureAction).outcome, platform::HandOverResult::Handed);
        runPendingRequests();
        aboutWasOpen = AboutBox->isVisible();
        EXPECT_EQ(screen->grabs, 0);
        EXPECT_TRUE(Form1->isVisible());
        AboutBox->close();
    };
    Form1->SpeedButton5->click();

    EXPECT_TRUE(aboutWasOpen);
    EXPECT_EQ(screen->grabs, 0);
    EXPECT_FALSE(AboutBox->isVisible());
}

// What the program does not know is refused with an error, and does nothing.
TEST_F(SessionBusRequests, RefusesWhatItDoesNotKnow)
{
    const struct {
        const char* what;
        QString method;
        QVariantList arguments;
        QString error;
    } cases[] = {
        {"an unknown action", QStringLiteral("ActivateAction"),
         {QStringLiteral("rm -rf ~"), QVariant::fromValue(QVariantList()), QVariantMap()},
         QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")},
        {"an action's name in another case", QStringLiteral("ActivateAction"),
         {QStringLiteral("Capture"), QVariant::fromValue(QVariantList()), QVariantMap()},
         QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")},
        {"a parameter to the capture", QStringLiteral("ActivateAction"),
         {QStringLiteral("capture"), QVariant::fromValue(QVariantList{QVariant(1)}), QVariantMap()},
         QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")},
        {"files to open", QStringLiteral("Open"),
         {QStringList{QStringLiteral("file:///etc/passwd")}, QVariantMap()},
         QStringLiteral("org.freedesktop.DBus.Error.NotSupported")},
        {"Activate with arguments of the wrong types", QStringLiteral("Activate"), {QStringLiteral("x")},
         QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")},
        {"a method the interface has not", QStringLiteral("Quit"), {},
         QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QDBusMessage reply = callAsPeer(c.method, c.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), c.error);
        runPendingRequests();
        EXPECT_EQ(screen->grabs, 0);
        EXPECT_TRUE(Form1->isVisible());
        EXPECT_FALSE(Form2->isVisible());
    }
    // The capture itself, as the desktop's menu asks for it, is taken.
    const auto watch = ProgramWindows::whenPickerShows([] { Form2->close(); });
    const QDBusMessage taken = callAsPeer(QStringLiteral("ActivateAction"),
                                          {QStringLiteral("capture"), QVariant::fromValue(QVariantList()),
                                           QVariantMap{{QStringLiteral("activation-token"), QStringLiteral("t")}}});
    EXPECT_EQ(taken.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->grabs == 1 && Form1->isVisible(); }, 5000));
}

} // namespace
