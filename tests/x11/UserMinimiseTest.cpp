// The application's minimise and restore against a real window manager
// (openbox, started here if the display has none).
#include "application/Application.h"
#include "widgets/Form.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

xcb_atom_t atom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection(), xcb_intern_atom(connection(), 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}

QList<xcb_window_t> windowProperty(xcb_window_t window, const char* name)
{
    QList<xcb_window_t> windows;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, atom(name), XCB_ATOM_WINDOW, 0, 1024), nullptr);
    if (reply) {
        const auto* values = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            windows.append(values[i]);
        free(reply);
    }
    return windows;
}

// A client message to the window manager about `window`, as pagers and xdotool send them.
void askWindowManager(xcb_window_t window, const char* type, uint32_t first, uint32_t second = 0)
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(type);
    message.data.data32[0] = first;
    message.data.data32[1] = second;
    xcb_send_event(connection(), 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection());
}

// What `xdotool windowminimize` sends.
void userMinimises(QWidget* window)
{
    askWindowManager(xcb_window_t(window->winId()), "WM_CHANGE_STATE", 3 /* IconicState */);
}

// What a taskbar sends when its entry is clicked.
void userActivates(QWidget* window)
{
    askWindowManager(xcb_window_t(window->winId()), "_NET_ACTIVE_WINDOW", 2 /* from a pager */, XCB_CURRENT_TIME);
}

// A window manager runs: its check window is there.
bool windowManagerRuns()
{
    const QList<xcb_window_t> check = windowProperty(root(), "_NET_SUPPORTING_WM_CHECK");
    if (check.isEmpty())
        return false;
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection(), xcb_get_window_attributes(connection(), check[0]), nullptr);
    free(reply);
    return reply != nullptr;
}

bool inClientList(QWidget* window)
{
    return windowProperty(root(), "_NET_CLIENT_LIST").contains(xcb_window_t(window->winId()));
}

class TwoFields : public platform::Form {
public:
    TwoFields()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(first = new QLineEdit);
        layout->addWidget(second = new QLineEdit);
        resize(300, 120);
    }
    QLineEdit* first;
    QLineEdit* second;
};

class UserMinimise : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (windowManagerRuns())
            return;
        windowManager = new QProcess;
        windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(windowManager->waitForStarted()) << "openbox is needed for these tests";
        ASSERT_TRUE(QTest::qWaitFor(windowManagerRuns, 10000));
        QTest::qWait(300);
    }
    static void TearDownTestSuite()
    {
        if (windowManager) {
            windowManager->terminate();
            windowManager->waitForFinished();
            delete windowManager;
            windowManager = nullptr;
        }
    }

    void SetUp() override
    {
        Application->CreateForm(form);
        ASSERT_EQ(Application->MainForm(), form);
        Application->OnMinimize = [this](QObject*) {
            ++minimiseEvents;
            if (hideOnMinimise)
                form->hide(); // as the main window's N2Click does
        };
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        userActivates(form); // no input has come yet, so the window manager would not focus it
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        form->second->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return inClientList(form); }));
    }
    void TearDown() override
    {
        Application->OnMinimize = nullptr;
        delete form; // leaves the application's windows
    }

    // Lets the window manager's answers arrive.
    static void settle() { QTest::qWait(400); }

    static inline QProcess* windowManager = nullptr;
    TwoFields* form = nullptr;
    int minimiseEvents = 0;
    bool hideOnMinimise = true;
};

TEST_F(UserMinimise, RaisesOnMinimizeOnceAndRestoreBringsTheWindowBackWithItsFocus)
{
    userMinimises(form);
    ASSERT_TRUE(QTest::qWaitFor([this] { return minimiseEvents == 1; }));
    EXPECT_TRUE(Application->isMinimized());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !inClientList(form); })) << "the taskbar entry stayed";

    Application->Restore();
    EXPECT_FALSE(Application->isMinimized());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return inClientList(form); }));
    settle();
    EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(form->isVisible()) << "the restore was taken for another minimise";
    EXPECT_EQ(minimiseEvents, 1);
    // Without real input the window manager may not hand the focus over on
    // the program's own request; once the window is active, the field that
    // had the keyboard focus has it again.
    userActivates(form);
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == form->second; }))
        << "the keyboard focus is on " << QApplication::focusWidget();

    Application->Restore(); // not minimised: nothing
    EXPECT_TRUE(form->isVisible());
}

TEST_F(UserMinimise, AMinimiseFromCodeIsNotTheUsers)
{
    for (int round = 0; round < 3; ++round) {
        // What the capture command does around the picker.
        form->setWindowState(Qt::WindowMinimized);
        form->hide();
        settle();
        form->setWindowState(Qt::WindowNoState);
        form->show();
        settle();
    }
    EXPECT_EQ(minimiseEvents, 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(Application->isMinimized());

    userMinimises(form); // the user's minimise still counts afterwards
    EXPECT_TRUE(QTest::qWaitFor([this] { return minimiseEvents == 1; }));
}

TEST_F(UserMinimise, NoSecondEventWhileMinimisedAndAgainAfterTheUserRestores)
{
    hideOnMinimise = false; // minimised, the window stays iconified on the taskbar
    userMinimises(form);
    ASSERT_TRUE(QTest::qWaitFor([this] { return minimiseEvents == 1; }));
    userMinimises(form);
    settle();
    EXPECT_EQ(minimiseEvents, 1);

    userActivates(form); // restored from the taskbar
    ASSERT_TRUE(QTest::qWaitFor([this] { return !(form->windowState() & Qt::WindowMinimized); }));
    EXPECT_FALSE(Application->isMinimized());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    userMinimises(form);
    EXPECT_TRUE(QTest::qWaitFor([this] { return minimiseEvents == 2; }));
}

} // namespace
