/*
 * Takes one screen cast through the portal in a fixed order: CreateSession, SelectSources, Start,
 * then OpenPipeWireRemote. The later calls name the session path that the first one returned. The
 * first three run through ask(), which throws for every outcome but Done, so start() can read
 * their results straight away; the last is a plain call whose own reply carries the descriptor.
 * m_session ties the steps together: it is set as soon as the path is known, so that close() or
 * the destructor can end a session whose later step threw.
 */
#include "ScreencastSession.h"

#include "PortalRequest.h"
#include "Texts.h"
#include "core/PlatformError.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QRandomGenerator>

namespace platform {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenCastInterface = QStringLiteral("org.freedesktop.portal.ScreenCast");

// SelectSources' values.
constexpr uint monitorSource = 1;
constexpr uint hiddenCursor = 1;
constexpr uint persistUntilRevoked = 2;

// TimedOut changes the text but leaves the kind at Failed, so a caller that goes by kind() treats
// a late answer like any other failure. Outcomes without a case keep the general text.
ScreencastError screenCastError(const PortalResponse& response)
{
    QString text = texts::screenCastFailed();
    ScreencastError::Kind kind = ScreencastError::Failed;
    switch (response.outcome) {
    case PortalResponse::Cancelled:
        text = texts::portalRefused();
        kind = ScreencastError::Refused;
        break;
    case PortalResponse::NoPortal:
        text = texts::noScreenCast();
        kind = ScreencastError::NotOffered;
        break;
    case PortalResponse::TimedOut:
        text = texts::screenCastTimedOut();
        break;
    default:
        break;
    }
    return ScreencastError(kind, text + QStringLiteral("(ScreenCast portal: %1)").arg(response.detail));
}

PortalResponse ask(QDBusConnection bus, const QString& method, const QVariantList& arguments, const QVariantMap& options,
                   std::chrono::milliseconds limit)
{
    PortalRequest request(bus);
    PortalResponse response = request.ask(screenCastInterface, method, arguments, options, limit);
    if (response.outcome != PortalResponse::Done)
        throw screenCastError(response);
    return response;
}

// Reads two ints, which serves for a position as well as for a size. The argument is const because
// that selects the reading overloads of beginStructure and endStructure; on a non-const one they
// would write.
QPoint pointOf(const QVariant& value)
{
    int x = 0, y = 0;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginStructure();
    argument >> x >> y;
    argument.endStructure();
    return {x, y};
}

// The first stream of Start's a(ua{sv}).
std::optional<ScreencastStream> firstStream(const QVariant& streams)
{
    // A result without "streams" arrives here as an invalid variant and ends as no stream.
    if (!streams.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = streams.value<QDBusArgument>();
    // The extraction below reports no type mismatch, so the whole shape is checked before anything
    // is read.
    if (argument.currentSignature() != QLatin1String("a(ua{sv})"))
        return std::nullopt;
    std::optional<ScreencastStream> first;
    argument.beginArray();
    while (!argument.atEnd()) {
        uint node = 0;
        QVariantMap properties;
        argument.beginStructure();
        argument >> node >> properties;
        argument.endStructure();
        // Later streams are still extracted, since that alone moves the array on towards atEnd();
        // their values are dropped.
        if (first)
            continue;
        first.emplace();
        first->node = node;
        if (properties.contains(QStringLiteral("position")))
            first->position = pointOf(properties.value(QStringLiteral("position")));
        if (properties.contains(QStringLiteral("size"))) {
            const QPoint size = pointOf(properties.value(QStringLiteral("size")));
            first->size = QSize(size.x(), size.y());
        }
    }
    argument.endArray();
    return first;
}

} // namespace

ScreencastSession::ScreencastSession(std::chrono::milliseconds limit, QDBusConnection bus)
    : m_limit(limit)
    , m_bus(std::move(bus))
{
}

ScreencastSession::~ScreencastSession()
{
    close();
}

void ScreencastSession::close()
{
    // An empty path means that no session is open, so a second close(), such as the destructor's
    // after an explicit one, sends nothing.
    if (m_session.isEmpty())
        return;
    // NoBlock sends the message without waiting for a reply, so a destructor run during an
    // exception is not held up by the portal.
    m_bus.call(QDBusMessage::createMethodCall(portalService, m_session, QStringLiteral("org.freedesktop.portal.Session"),
                                              QStringLiteral("Close")),
               QDBus::NoBlock);
    m_session.clear();
}

ScreencastStream ScreencastSession::start(const QString& restoreToken)
{
    // A second start() on the same object ends the earlier session first; its path would otherwise
    // be overwritten and could no longer be closed.
    close();
    // The portal makes this token an element of the session's object path, hence letters and
    // digits alone; the random number, as in pintravo305419896, keeps sessions apart.
    const QString sessionToken = QStringLiteral("pintravo%1").arg(QRandomGenerator::global()->generate());
    const PortalResponse created = ask(m_bus, QStringLiteral("CreateSession"), {},
                                       {{QStringLiteral("session_handle_token"), sessionToken}}, m_limit);
    m_session = created.results.value(QStringLiteral("session_handle")).toString();
    if (m_session.isEmpty())
        throw screenCastError({PortalResponse::Failed, {}, QStringLiteral("CreateSession named no session")});
    const QVariant session = QVariant::fromValue(QDBusObjectPath(m_session));

    // The constants are uint so that they travel as D-Bus type u, which the portal expects here; a
    // plain int would go out as i.
    QVariantMap selection{{QStringLiteral("types"), monitorSource},
                          {QStringLiteral("multiple"), false},
                          {QStringLiteral("cursor_mode"), hiddenCursor},
                          {QStringLiteral("persist_mode"), persistUntilRevoked}};
    if (!restoreToken.isEmpty())
        selection.insert(QStringLiteral("restore_token"), restoreToken);
    ask(m_bus, QStringLiteral("SelectSources"), {session}, selection, m_limit);

    // The empty string is the parent window: the portal's dialog is attached to none. The user's
    // answer to it has to come within m_limit too.
    const PortalResponse started = ask(m_bus, QStringLiteral("Start"), {session, QString()}, {}, m_limit);
    std::optional<ScreencastStream> stream = firstStream(started.results.value(QStringLiteral("streams")));
    if (!stream)
        throw screenCastError({PortalResponse::Failed, {}, QStringLiteral("Start named no stream")});
    // A missing key gives an empty string, which callers read as no token given.
    stream->restoreToken = started.results.value(QStringLiteral("restore_token")).toString();
    stream->remote = openRemote();
    return *stream;
}

QDBusUnixFileDescriptor ScreencastSession::openRemote()
{
    QDBusMessage open = QDBusMessage::createMethodCall(portalService, portalPath, screenCastInterface,
                                                       QStringLiteral("OpenPipeWireRemote"));
    open << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariantMap();
    // Answered without the user, within the limit; the wait runs the event
    // loop as the portal's other answers do.
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(open, int(m_limit.count())));
    // A call that has already failed, for example on a closed connection, is finished here and
    // needs no loop.
    if (!watcher.isFinished()) {
        QEventLoop wait;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const QDBusPendingReply<QDBusUnixFileDescriptor> remote = watcher;
    // A reply without an error can still hold no usable descriptor, so both are tested.
    if (remote.isError() || !remote.value().isValid()) {
        const QDBusError error = remote.error();
        throw screenCastError({PortalResponse::Failed, {}, QStringLiteral("OpenPipeWireRemote: %1: %2").arg(error.name(), error.message())});
    }
    // The wrapper closes the descriptor when its last copy goes. A caller that needs the bare
    // number for longer duplicates it, as ScreencastScreen does with F_DUPFD_CLOEXEC.
    return remote.value();
}

} // namespace platform
