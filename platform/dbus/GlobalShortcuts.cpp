/*
 * Runs a chain of asynchronous D-Bus calls to the desktop portal: start probes the interface,
 * createSession asks for a session, and bind subscribes to Activated and hands over the shortcuts.
 * The last two calls are answered twice, by a method reply that matters only as an error and by a
 * Response signal on a Request object, whose path m_request holds for one call at a time. Failures
 * lead to giveUp, and settled reports that the outcome is known. From a successful bind on,
 * onActivated passes key presses to the program.
 */
#include "GlobalShortcuts.h"

#include "wayland/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>

namespace platform {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

QString freshToken()
{
    // The token becomes part of an object path, so it may hold only letters, digits and
    // underscores, as in shortcuts_123.
    return QStringLiteral("shortcuts_%1").arg(QRandomGenerator::global()->generate());
}

} // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    // The structure brackets make the two fields one (sa{sv}) value; the reading operator must
    // take them in the same order.
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

GlobalShortcuts::GlobalShortcuts(QList<Shortcut> shortcuts, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_shortcuts(std::move(shortcuts))
    , m_bus(std::move(bus))
{
    // QtDBus can marshal only registered types, and the list needs its own registration: bind
    // sends a(sa{sv}).
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

void GlobalShortcuts::start()
{
    // This path emits settled before start returns, so a receiver has to be connected before start
    // is called.
    if (!m_bus.isConnected() || m_shortcuts.isEmpty())
        return giveUp();
    // Only a portal that runs already, and only if it has the interface.
    QDBusMessage ask = QDBusMessage::createMethodCall(portalService, portalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    // The version's value is not looked at: an error reply alone tells that the service or the
    // interface is absent.
    ask << shortcutsInterface << QStringLiteral("version");
    ask.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (call->isError())
            return giveUp();
        createSession();
    });
}

QString GlobalShortcuts::listenForResponse(const char* slot)
{
    // The Request's path follows from our token: listened at before the call,
    // so that a Response sent at once is not missed.
    const QString token = freshToken();
    m_request = PortalRequest::requestPath(m_bus, token);
    // An empty token tells the caller that the subscription failed; a real one always has the
    // prefix.
    if (!m_bus.connect(portalService, m_request, requestInterface, QStringLiteral("Response"), this, slot))
        return {};
    return token;
}

void GlobalShortcuts::stopListening(const char* slot)
{
    // The match is removed by the same path and slot it was made with, so m_request is cleared
    // only afterwards.
    m_bus.disconnect(portalService, m_request, requestInterface, QStringLiteral("Response"), this, slot);
    m_request.clear();
}

void GlobalShortcuts::whenCallFails(QDBusPendingCallWatcher* watcher, const char* slot)
{
    // A successful reply needs no action, since the result comes as a Response. The lambda keeps
    // only the slot pointer, so callers must pass a SLOT() literal, which outlives the call.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, slot](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (call->isError()) {
            stopListening(slot);
            giveUp();
        }
    });
}

void GlobalShortcuts::createSession()
{
    const char* slot = SLOT(onSessionResponse(uint, QVariantMap));
    const QString token = listenForResponse(slot);
    if (token.isEmpty())
        return giveUp();
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface,
                                                       QStringLiteral("CreateSession"));
    // The first token names the Request that answers this call, the second the session itself.
    call << QVariantMap{{QStringLiteral("handle_token"), token}, {QStringLiteral("session_handle_token"), freshToken()}};
    whenCallFails(new QDBusPendingCallWatcher(m_bus.asyncCall(call), this), slot);
}

void GlobalShortcuts::onSessionResponse(uint response, const QVariantMap& results)
{
    stopListening(SLOT(onSessionResponse(uint, QVariantMap)));
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    // A string by the portal's documentation; some portals send an object path.
    m_session = handle.userType() == qMetaTypeId<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                                     : handle.toString();
    // Checked before bind turns the string into an object path:
    // /org/freedesktop/portal/desktop/session/1_42/a passes, while an empty or foreign handle ends
    // the attempt.
    if (response != 0 || !m_session.startsWith(portalPath + QStringLiteral("/session/")))
        return giveUp();
    bind();
}

void GlobalShortcuts::bind()
{
    // Subscribed before the call, so that no press falls in a gap after binding; one that arrives
    // before the Response is dropped, as m_bound is still false.
    m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    const char* slot = SLOT(onBindResponse(uint, QVariantMap));
    const QString token = listenForResponse(slot);
    if (token.isEmpty())
        return giveUp();
    QList<PortalShortcut> shortcuts;
    for (const Shortcut& shortcut : m_shortcuts)
        shortcuts.append({shortcut.id,
                          {{QStringLiteral("description"), shortcut.description},
                           {QStringLiteral("preferred_trigger"), shortcut.preferredTrigger}}});
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface,
                                                       QStringLiteral("BindShortcuts"));
    // The session must travel as an object path; a plain QString would be sent as type s and break
    // the method's signature.
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    whenCallFails(new QDBusPendingCallWatcher(m_bus.asyncCall(call), this), slot);
}

void GlobalShortcuts::onBindResponse(uint response, const QVariantMap&)
{
    stopListening(SLOT(onBindResponse(uint, QVariantMap)));
    if (response != 0)
        return giveUp();
    // Both flags are set before the signal, so that a handler of settled already sees isBound() as
    // true.
    m_bound = true;
    m_settled = true;
    emit settled();
}

void GlobalShortcuts::onActivated(const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
{
    // Only our session's shortcuts, only the ids we bound.
    if (!m_bound || session.path() != m_session)
        return;
    for (const Shortcut& shortcut : m_shortcuts) {
        if (shortcut.id == id)
            return emit activated(id);
    }
}

void GlobalShortcuts::giveUp()
{
    if (!m_session.isEmpty())
        m_bus.disconnect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                         SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_bound = false;
    // A failure after settling still clears m_bound above, but is not announced a second time.
    if (m_settled)
        return;
    m_settled = true;
    emit settled();
}

} // namespace platform
