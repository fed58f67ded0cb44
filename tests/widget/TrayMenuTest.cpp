#include "FakeDesktop.h"
#include "FakeScreen.h"
#include "ProgramWindows.h"
#include "UrlRecorder.h"
#include "MakerInfo.h"
#include "TrayState.h"
#include "TrayTable.h"
#include "Unit1.h"
#include "Unit2.h"
#include "uAboutBox.h"
#include "application/Application.h"
#include "application/TaskbarIcon.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The three windows as start-up makes them; the main window, created through
// the application object, minimises and restores as the program's does.
class TrayMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setScreenSource(std::make_unique<FakeScreen>(platform::Bitmap(320, 240, platform::PixelFormat::Xrgb32)));
        // A tray host is there unless a test takes it away (the offscreen
        // platform has none of its own).
        auto fake = std::make_unique<FakeDesktop>(true);
        desktop = fake.get();
        platform::setDesktop(std::move(fake));
        windows.emplace();
        // Count the minimise events on the way to N2Click.
        auto bound = Application->OnMinimize;
        ASSERT_TRUE(bound);
        Application->OnMinimize = [this, bound](QObject* sender) {
            ++minimiseEvents;
            bound(sender);
        };
        connect(Form1->antTaskbarIcon1, &platform::TaskbarIcon::click, [this] { ++iconClicks; });
        QDesktopServices::setUrlHandler("http", &browser, "open");
        QDesktopServices::setUrlHandler("https", &browser, "open");
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
        windows.reset();
        platform::setScreenSource(nullptr);
        platform::setDesktop(nullptr);
    }

    static void connect(platform::TaskbarIcon* icon, void (platform::TaskbarIcon::*signal)(), std::function<void()> slot)
    {
        QObject::connect(icon, signal, icon, slot);
    }

    void emitFromIcon(QSystemTrayIcon::ActivationReason reason)
    {
        QSystemTrayIcon* icon = Form1->antTaskbarIcon1->findChild<QSystemTrayIcon*>();
        ASSERT_NE(icon, nullptr);
        emit icon->activated(reason);
    }

    // What the window shows: Shown, In the tray, or something the table does not have.
    std::optional<TrayState::State> shownState() const
    {
        for (const TrayState::State state : {TrayState::Shown, TrayState::InTheTray}) {
            if (Form1->isVisible() == (state == TrayState::Shown) && Form1->N1->isEnabled() == TrayState::n1Enabled(state)
                && Form1->N2->isEnabled() == TrayState::n2Enabled(state) && Form1->N3->isEnabled() == TrayState::n3Enabled(state))
                return state;
        }
        return std::nullopt;
    }

    void enter(TrayState::State state)
    {
        Form1->setWindowState(Qt::WindowNoState);
        Form1->N1Click(nullptr);
        if (state == TrayState::InTheTray)
            Form1->N2Click(nullptr);
        ASSERT_EQ(shownState(), state);
    }

    FakeDesktop* desktop = nullptr;
    std::optional<ProgramWindows> windows;
    UrlRecorder browser;
    int minimiseEvents = 0;
    int iconClicks = 0;
};

TEST_F(TrayMenu, TheIconAndTheMenuComeWithTheMainWindow)
{
    platform::TaskbarIcon* icon = Form1->antTaskbarIcon1;
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->shownTip(), QString::fromUtf8(maker::Title));
    EXPECT_EQ(icon->popupMenu(), Form1->PopupMenu1);
    EXPECT_EQ(Form1->Image1->popupMenu(), Form1->PopupMenu1);
    EXPECT_EQ(Form1->findChild<QSystemTrayIcon*>()->icon().cacheKey(), Form1->windowIcon().cacheKey());

    const QList<QAction*> entries = Form1->PopupMenu1->actions();
    ASSERT_EQ(entries, (QList<QAction*>{Form1->N1, Form1->N2, Form1->N3}));
    EXPECT_EQ(Form1->N1->text(), QString::fromUtf8("显示主窗口"));
    EXPECT_EQ(Form1->N2->text(), QString::fromUtf8("最小化显示"));
    EXPECT_EQ(Form1->N3->text(), QString::fromUtf8(maker::SiteEntry));
    for (QAction* entry : entries) {
        EXPECT_TRUE(entry->shortcut().isEmpty());
        EXPECT_TRUE(entry->icon().isNull());
    }
    EXPECT_EQ(shownState(), TrayState::Shown);
}

TEST_F(TrayMenu, EachEventDoesWhatTheTrayTableSays)
{
    using Event = TrayTable::Event;
    struct Way {
        Event event;
        std::function<void()> fire;
    };
    const Way ways[] = {
        {Event::PickN1, [] { Form1->N1->trigger(); }}, // a disabled entry does not trigger
        {Event::PickN2, [] { Form1->N2->trigger(); }},
        {Event::PickN3, [] { Form1->N3->trigger(); }},
        {Event::TrayClick, [this] { emitFromIcon(QSystemTrayIcon::Trigger); }},
        {Event::TrayDoubleClick, [this] { emitFromIcon(QSystemTrayIcon::DoubleClick); }},
        {Event::CodeMinimise, [] { Form1->setWindowState(Qt::WindowMinimized); }},
        {Event::TrayHostLost, [] { emit Form1->antTaskbarIcon1->hostLost(); }},
    };
    for (const TrayState::State from : {TrayState::Shown, TrayState::InTheTray}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(testing::Message() << "from " << from << ", event " << int(way.event));
            enter(from);
            const int clicks = iconClicks;
            const qsizetype opened = browser.opened.size();
            way.fire();
            const TrayTable::Step step = TrayTable::on(from, way.event);
            EXPECT_EQ(shownState(), step.next);
            EXPECT_EQ(browser.opened.size() - opened, step.handler == TrayTable::Handler::N3Click ? 1 : 0);
            if (way.event == Event::TrayClick || way.event == Event::TrayDoubleClick) {
                EXPECT_EQ(iconClicks - clicks, step.handler == TrayTable::Handler::N1Click ? 1 : 0);
            }
        }
    }
    EXPECT_EQ(minimiseEvents, 0); // neither the menu nor a minimise from code is the user's minimise
}

TEST_F(TrayMenu, ADoubleClickOnTheIconShowsTheWindowOnce)
{
    Form1->N2Click(nullptr);
    emitFromIcon(QSystemTrayIcon::Trigger);     // the double click's first press
    emitFromIcon(QSystemTrayIcon::DoubleClick); // and its notice
    EXPECT_EQ(iconClicks, 1);
    EXPECT_EQ(shownState(), TrayState::Shown);
}

TEST_F(TrayMenu, AHostThatAsksForTheMenuGetsItOpenedInEitherState)
{
    // swaybar shows no menu of its own: it asks the icon to show its menu.
    for (const TrayState::State state : {TrayState::Shown, TrayState::InTheTray}) {
        SCOPED_TRACE(testing::Message() << "in state " << state);
        enter(state);
        emitFromIcon(QSystemTrayIcon::Context);
        ASSERT_TRUE(QTest::qWaitFor([] { return Form1->PopupMenu1->isVisible(); }, 5000));
        EXPECT_EQ(shownState(), state); // opening the menu changes nothing
        EXPECT_EQ(iconClicks, 0);
        Form1->PopupMenu1->hide();
    }
}

TEST_F(TrayMenu, TheUsersMinimiseHidesToTheTrayOnceAndTheIconBringsItBackNormal)
{
    Form1->move(40, 30);
    const QPoint place = Form1->pos();
    Form1->setWindowState(Qt::WindowMinimized); // as the window manager does
    Application->Minimize();
    EXPECT_EQ(minimiseEvents, 1);
    EXPECT_TRUE(Application->isMinimized());
    EXPECT_EQ(shownState(), TrayState::InTheTray);

    Application->Minimize(); // minimised already: no second N2Click
    EXPECT_EQ(minimiseEvents, 1);

    emitFromIcon(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(Application->isMinimized());
    EXPECT_EQ(shownState(), TrayState::Shown);
    EXPECT_FALSE(Form1->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(Form1->pos(), place);

    // Minimised from a maximised window, it comes back maximised.
    Form1->setWindowState(Qt::WindowMaximized);
    Form1->setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
    Application->Minimize();
    EXPECT_EQ(minimiseEvents, 2);
    Form1->N1->trigger();
    EXPECT_EQ(Form1->windowState() & ~Qt::WindowActive, Qt::WindowMaximized);
    EXPECT_EQ(shownState(), TrayState::Shown);
}

TEST_F(TrayMenu, AClickOnTheIconRestoresAWindowTheCaptureLeftMinimised)
{
    ProgramWindows::capture([] {
        emit Form1->antTaskbarIcon1->hostLost(); // hidden by the capture, not in the tray
        EXPECT_FALSE(Form1->isVisible());
        Form2->close();
    });
    ASSERT_TRUE(Form1->isVisible());
    ASSERT_TRUE(Form1->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(shownState(), TrayState::Shown); // the menu keeps its entries

    emitFromIcon(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_FALSE(Form1->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(shownState(), TrayState::Shown);
    EXPECT_EQ(minimiseEvents, 0);
}

// A modal window hidden from sight leaves every other window dead: the
// program must not stay that way.
TEST_F(TrayMenu, AClickOnTheIconBringsBackAModalWindowThatWasMinimised)
{
    bool checked = false;
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), AboutBox);
        AboutBox->setWindowState(AboutBox->windowState() | Qt::WindowMinimized);
        emitFromIcon(QSystemTrayIcon::Trigger);
        EXPECT_TRUE(AboutBox->isVisible());
        EXPECT_FALSE(AboutBox->isMinimized());
        EXPECT_TRUE(Form1->isVisible());
        checked = true;
        AboutBox->close();
    });
    Form1->SpeedButton5->click();
    EXPECT_TRUE(checked);
}

TEST_F(TrayMenu, ThePickerComesBackByItselfWhenMinimised)
{
    ProgramWindows::capture([] {
        Form2->setWindowState(Form2->windowState() | Qt::WindowMinimized);
        EXPECT_TRUE(QTest::qWaitFor([] { return !Form2->isMinimized(); }, 2000));
        EXPECT_TRUE(Form2->windowState() & Qt::WindowFullScreen);
        Form2->close();
    });
}

TEST_F(TrayMenu, HidingWithN2AndShowingKeepsThePlaceAndTheState)
{
    Form1->move(70, 50);
    const QPoint place = Form1->pos();
    Form1->N2->trigger();
    EXPECT_FALSE(Application->isMinimized()); // N2 hides, it does not minimise
    Form1->N1->trigger();
    EXPECT_EQ(Form1->pos(), place);
    EXPECT_EQ(Form1->windowState() & ~Qt::WindowActive, Qt::WindowNoState);

    Form1->setWindowState(Qt::WindowMaximized);
    Form1->N2->trigger();
    emitFromIcon(QSystemTrayIcon::Trigger);
    EXPECT_EQ(Form1->windowState() & ~Qt::WindowActive, Qt::WindowMaximized);
}

TEST_F(TrayMenu, WithNoTrayHostTheWindowMinimisesInPlaceOfHidingUntilATrayComes)
{
    desktop->trayHost = false;
    // N2 from either menu, and the user's minimise: the window stays on its
    // taskbar entry, minimised, and the menu keeps the entries of a shown window.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"N2 picked", [] { Form1->N2->trigger(); }},
        {"the user's minimise", [] {
             Form1->setWindowState(Qt::WindowMinimized); // as the window manager does
             Application->Minimize();
         }},
    };
    for (const auto& [way, minimise] : ways) {
        SCOPED_TRACE(way);
        minimise();
        EXPECT_TRUE(Form1->isVisible());
        EXPECT_TRUE(Form1->windowState() & Qt::WindowMinimized);
        EXPECT_EQ(shownState(), TrayState::Shown);
        Form1->setWindowState(Qt::WindowNoState); // restored through the taskbar entry
        Application->Restore();
        ASSERT_FALSE(Form1->windowState() & Qt::WindowMinimized);
    }

    // A tray host has come: hiding to the tray works again.
    desktop->trayHost = true;
    Form1->N2->trigger();
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_EQ(shownState(), TrayState::InTheTray);
    emitFromIcon(QSystemTrayIcon::Trigger);
    EXPECT_EQ(shownState(), TrayState::Shown);
}

TEST_F(TrayMenu, N3OpensTheMakersMainAddressAndChangesNothing)
{
    Form1->N3->trigger();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], QUrl(QString::fromUtf8(maker::MainUrl)));
    EXPECT_EQ(shownState(), TrayState::Shown);
}

} // namespace

