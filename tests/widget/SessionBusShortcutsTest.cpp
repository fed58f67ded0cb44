// The capture as the desktop's global shortcut, through a stand-in for the
// desktop portal's GlobalShortcuts interface on the entry's own session bus
// (Debian 12's portal has none). Runs in the session-bus entry with the other
// SessionBus suites.
#include "dbus/GlobalShortcuts.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>
#include <optional>
#include <gtest/gtest.h>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The portal's object; its GlobalShortcuts interface is exported only when
// the stand-in is to offer it.
class ShortcutsPortalObject : public QObject {
    Q_OBJECT
public:
    // A QDBusConnection is a handle to a shared connection, so signals sent through this copy
    // leave from the connection that owns the portal's name.
    explicit ShortcutsPortalObject(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    // Requests are noted in the order they arrive, so a test can check the sequence as well as the
    // content.
    QStringList calls;
    QList<platform::PortalShortcut> bound;
    QString session;
    // It is sent with every Response, to CreateSession and BindShortcuts alike. 0 means success
    // and anything else a refusal, so it has to be set before the shortcuts start.
    uint answer = 0; // the Responses' code

    // The signal names no receiver, so every listener on the bus can get it. The session path in
    // the first argument is what lets a listener tell its own presses from another's.
    void emitActivated(const QString& sessionPath, const QString& id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(PortalPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                                                         QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(sessionPath)) << id << qulonglong(0) << QVariantMap();
        m_bus.send(signal);
    }

    QDBusObjectPath createSession(const QVariantMap& options, const QDBusMessage& message)
    {
        calls << QStringLiteral("CreateSession");
        // The caller's token ends the path: "abc" gives
        // /org/freedesktop/portal/desktop/session/x/abc. It is kept so that a test can later send
        // presses for this very session.
        session = PortalPath + QStringLiteral("/session/x/") + options.value(QStringLiteral("session_handle_token")).toString();
        return respond(message, options, {{QStringLiteral("session_handle"), session}});
    }

    QDBusObjectPath bindShortcuts(const QList<platform::PortalShortcut>& shortcuts, const QVariantMap& options,
                                  const QDBusMessage& message)
    {
        calls << QStringLiteral("BindShortcuts");
        // The list is stored whatever the answer is, so it shows what was asked for, not what was
        // granted.
        bound = shortcuts;
        return respond(message, options, {});
    }

private:
    QDBusObjectPath respond(const QDBusMessage& message, const QVariantMap& options, const QVariantMap& results)
    {
        // A request's path is derived from the caller's unique bus name, and an object path allows
        // neither colon nor dot: ":1.42" loses its first character and becomes "1_42". With the
        // token "abc" the path ends in /request/1_42/abc.
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = PortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') +
                                options.value(QStringLiteral("handle_token")).toString();
        // This goes to the caller alone and is sent before the method's own reply, which leaves
        // only once the slot has returned. A caller must therefore work out the path from its name
        // and token and listen there before it calls.
        QDBusMessage signal = QDBusMessage::createTargetedSignal(message.service(), request,
                                                                 QStringLiteral("org.freedesktop.portal.Request"),
                                                                 QStringLiteral("Response"));
        signal << answer << results;
        m_bus.send(signal);
        return QDBusObjectPath(request);
    }

    QDBusConnection m_bus;
};

// The portal object is both parent and target: ExportAdaptors publishes the adaptor through it,
// and it deletes the adaptor with itself. QtDBus fills in each slot's trailing QDBusMessage, which
// is not part of the D-Bus signature but tells respond() who called.
class ShortcutsInterface : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    explicit ShortcutsInterface(ShortcutsPortalObject* portal)
        : QDBusAbstractAdaptor(portal)
        , m_portal(portal)
    {
    }
    uint version() const { return 1; }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& message)
    {
        return m_portal->createSession(options, message);
    }
    // The session path and the plain string are ignored, so a bind is recorded and answered for
    // whatever session it names.
    QDBusObjectPath BindShortcuts(const QDBusObjectPath&, const QList<platform::PortalShortcut>& shortcuts, const QString&,
                                  const QVariantMap& options, const QDBusMessage& message)
    {
        return m_portal->bindShortcuts(shortcuts, options, message);
    }

private:
    ShortcutsPortalObject* m_portal;
};

// A portal on a bus connection of its own, with or without the interface.
class StandInPortal {
public:
    // The bus is declared before the object because the object's constructor copies it.
    explicit StandInPortal(bool withShortcuts)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in-portal")))
        , object(bus)
    {
        // QtDBus can only unpack the shortcut list, and so offer BindShortcuts, once both the
        // element and the list type are registered.
        qDBusRegisterMetaType<platform::PortalShortcut>();
        qDBusRegisterMetaType<QList<platform::PortalShortcut>>();
        if (withShortcuts)
            new ShortcutsInterface(&object);
        // The object is exported before the name is claimed, so a client that sees the name appear
        // already finds the object behind it.
        bus.registerObject(PortalPath, &object, QDBusConnection::ExportAdaptors);
        registered = bus.registerService(PortalService);
    }
    ~StandInPortal()
    {
        bus.unregisterService(PortalService);
        bus.unregisterObject(PortalPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in-portal"));
    }

    QDBusConnection bus;
    ShortcutsPortalObject object;
    bool registered = false;
};

QList<platform::GlobalShortcuts::Shortcut> captureShortcut()
{
    return {{QStringLiteral("capture"), QStringLiteral("抓取屏幕"), QStringLiteral("Print")}};
}

// Starts the shortcuts and waits until they are bound or given up.
void startAndSettle(platform::GlobalShortcuts& shortcuts)
{
    // The spy exists before start(), so a signal raised inside start() is counted. The count is
    // looked at first because wait() only notices signals that come after it is called.
    QSignalSpy settled(&shortcuts, &platform::GlobalShortcuts::settled);
    shortcuts.start();
    ASSERT_TRUE(settled.count() > 0 || settled.wait(5000));
}

TEST(SessionBusShortcuts, AreBoundWithPrintAndRaiseOnlyTheirOwnActivation)
{
    StandInPortal portal(true);
    ASSERT_TRUE(portal.registered);
    // The second shortcut marks the end: its press is sent last, and seeing it ends the wait.
    platform::GlobalShortcuts shortcuts(captureShortcut() << platform::GlobalShortcuts::Shortcut{QStringLiteral("last"), QStringLiteral("Last"), QString()});
    startAndSettle(shortcuts);

    ASSERT_TRUE(shortcuts.isBound()) << portal.object.calls.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(portal.object.calls, QStringList({QStringLiteral("CreateSession"), QStringLiteral("BindShortcuts")}));
    ASSERT_EQ(portal.object.bound.size(), 2);
    EXPECT_EQ(portal.object.bound[0].id, QStringLiteral("capture"));
    EXPECT_EQ(portal.object.bound[0].properties.value(QStringLiteral("preferred_trigger")).toString(), QStringLiteral("Print"));
    EXPECT_EQ(portal.object.bound[0].properties.value(QStringLiteral("description")).toString(), QStringLiteral("抓取屏幕"));

    QSignalSpy activated(&shortcuts, &platform::GlobalShortcuts::activated);
    // Another session's press, and an id that was never bound, raise nothing.
    // Signals arrive in the order sent: once the last press is seen, anything
    // the ones before it raised has been seen too.
    portal.object.emitActivated(PortalPath + QStringLiteral("/session/x/someone_else"), QStringLiteral("capture"));
    portal.object.emitActivated(portal.object.session, QStringLiteral("quit"));
    portal.object.emitActivated(portal.object.session, QStringLiteral("capture"));
    portal.object.emitActivated(portal.object.session, QStringLiteral("last"));
    // The list is rebuilt from the spy at each poll; the first argument of the activated signal is
    // the shortcut's id.
    const auto ids = [&] {
        QStringList seen;
        for (const QList<QVariant>& raised : activated)
            seen << raised[0].toString();
        return seen;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return ids().contains(QStringLiteral("last")); }, 5000));
    // The exact list matters: had the other session's press got through, "capture" would stand
    // here twice, and "quit" would show up as an extra entry.
    EXPECT_EQ(ids(), QStringList({QStringLiteral("capture"), QStringLiteral("last")}));
}

// Each case must still settle, only unbound, so startAndSettle() also checks that a missing or
// refusing portal does not leave the start hanging.
TEST(SessionBusShortcuts, NothingIsAskedWhereThePortalHasNoShortcuts)
{
    const struct {
        const char* what;
        bool portalRuns;
        bool withInterface;
        uint answer;
    } cases[] = {
        {"no portal running", false, false, 0},
        {"a portal without the interface", true, false, 0},
        {"a portal that refuses the session", true, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the shortcuts, the portal outlives them in each round and is gone before
        // the next one begins.
        std::optional<StandInPortal> portal;
        if (c.portalRuns) {
            portal.emplace(c.withInterface);
            portal->object.answer = c.answer;
            ASSERT_TRUE(portal->registered);
        }
        platform::GlobalShortcuts shortcuts(captureShortcut());
        startAndSettle(shortcuts);
        EXPECT_FALSE(shortcuts.isBound());
        if (portal && !c.withInterface) {
            EXPECT_TRUE(portal->object.calls.isEmpty());
        }
        // With the answer 2 the session request is refused, and the start must end there without
        // going on to bind.
        if (portal && c.answer != 0) {
            EXPECT_FALSE(portal->object.calls.contains(QStringLiteral("BindShortcuts")));
        }
    }
}

} // namespace

#include "SessionBusShortcutsTest.moc"
