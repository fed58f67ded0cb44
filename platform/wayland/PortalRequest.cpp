/*
 * Sends a call to the desktop portal over D-Bus and waits in a local event loop for the Response
 * signal that carries the real answer; the call's own reply only names the Request object. The
 * Response, an error reply, the timer and cancel() compete to settle a screenshot: the first to
 * reach finish() wins, and settled() ends the loop. ask() does the same through finishAsk(). A
 * screenshot's subscription is kept in m_listening and can outlive the call, while ask() holds its
 * own in a local and drops it before returning. Both share m_finished, so one object serves one
 * request at a time.
 */
#include "PortalRequest.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

namespace platform {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// What a request can say before it is sent when the session has no bus.
QString noBusDetail(const QDBusConnection& bus)
{
    // With an empty error text the colon is left out too, so the message does not end in a
    // dangling ": ".
    const QString error = bus.lastError().message();
    return QStringLiteral("no D-Bus session bus%1").arg(error.isEmpty() ? QString() : QStringLiteral(": ") + error);
}

// A call refused because nothing there offers it (no portal, or one without
// the interface), rather than one the portal took and failed.
bool portalAbsent(const QDBusError& error)
{
    // Other errors, such as a missing reply or a denied access, make the callers report Failed
    // instead of NoPortal.
    return error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::UnknownInterface
        || error.type() == QDBusError::UnknownMethod || error.type() == QDBusError::UnknownObject;
}

} // namespace

PortalRequest::PortalRequest(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

// Must give exactly the path the portal will choose, or the early subscription hears nothing. For
// the unique name ":1.42" and the token "screenshot7" it is
// "/org/freedesktop/portal/desktop/request/1_42/screenshot7".
QString PortalRequest::requestPath(const QDBusConnection& bus, const QString& token)
{
    // The caller's unique name without its colon, dots made underscores.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// Keeps at most one screenshot subscription. When the portal's reply confirms the predicted path,
// the usual case, nothing is touched: subscribing again could deliver one Response twice, and
// dropping the subscription first could lose it.
bool PortalRequest::listenAt(const QString& path)
{
    if (path == m_listening)
        return true;
    stopListening();
    m_listening = path;
    return m_bus.connect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap)));
}

void PortalRequest::stopListening()
{
    if (!m_listening.isEmpty())
        m_bus.disconnect(portalService, m_listening, requestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap)));
    // An empty path means "not listening", which also makes waitsForLateAnswer() false and a
    // second call harmless.
    m_listening.clear();
}

// The first outcome stands. Whatever comes later, such as an error reply after a timeout, neither
// overwrites m_answer nor emits settled() again.
void PortalRequest::finish(PortalAnswer answer)
{
    if (m_finished)
        return;
    m_finished = true;
    m_answer = std::move(answer);
    emit settled();
}

void PortalRequest::cancel()
{
    finish({PortalAnswer::Cancelled, {}, QStringLiteral("the wait was cancelled")});
}

void PortalRequest::onResponse(uint response, const QVariantMap& results)
{
    PortalAnswer answer;
    // A missing "uri" becomes an empty URL, which is no local file, so even a successful response
    // then ends as Failed.
    if (response == 0) {
        const QUrl uri(results.value(QStringLiteral("uri")).toString());
        if (uri.isLocalFile()) {
            answer.outcome = PortalAnswer::Saved;
            answer.file = uri.toLocalFile();
        } else {
            answer.outcome = PortalAnswer::Failed;
            answer.detail = QStringLiteral("the portal named no local file: \"%1\"").arg(uri.toString());
        }
    } else {
        // Response 1 gives Refused and 2 gives Ended; a number beyond those, say 7, gives Failed
        // with "portal response 7" as its detail.
        answer.outcome = response == 1 ? PortalAnswer::Refused : response == 2 ? PortalAnswer::Ended : PortalAnswer::Failed;
        answer.detail = QStringLiteral("portal response %1").arg(response);
    }
    // The wait is over and screenshot() has its result, so this answer goes out by signal instead.
    // Listening stops before the emit, which limits answeredLate() to one per request.
    if (m_finished && waitsForLateAnswer()) {
        stopListening();
        emit answeredLate(answer);
        return;
    }
    finish(std::move(answer));
}

// True only after a wait that ended without the portal's word; after any other outcome there is no
// later file to expect.
bool PortalRequest::waitsForLateAnswer() const
{
    return m_finished && !m_listening.isEmpty()
        && (m_answer.outcome == PortalAnswer::TimedOut || m_answer.outcome == PortalAnswer::Cancelled);
}

PortalAnswer PortalRequest::screenshot(std::chrono::milliseconds limit, bool userInput)
{
    // Without this reset, a reused object would have finish() drop the new request's answer.
    m_finished = false;
    if (!m_bus.isConnected())
        return {PortalAnswer::NoPortal, {}, noBusDetail(m_bus)};
    // The random number keeps requests of one connection on separate paths; letters and digits are
    // all that the token holds, as a D-Bus path element allows.
    const QString token = QStringLiteral("screenshot%1").arg(QRandomGenerator::global()->generate());
    if (!listenAt(requestPath(m_bus, token)))
        return {PortalAnswer::NoPortal, {}, QStringLiteral("cannot listen for the portal's answer: ") + m_bus.lastError().message()};

    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
                                                       QStringLiteral("Screenshot"));
    call << QString() // no parent window
         << QVariantMap{{QStringLiteral("handle_token"), token}, {QStringLiteral("interactive"), false}};

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // The loop is the context of these connections, so they end with this call and cannot later
    // reach its locals. A limit of 2500 ms reads "2.5 s" in the message.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        finish({PortalAnswer::TimedOut, {}, QStringLiteral("no answer within %1 s").arg(limit.count() / 1000.0)});
    });
    QObject::connect(this, &PortalRequest::settled, &loop, &QEventLoop::quit);
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(call, int(limit.count())));
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&] {
        // A successful reply does not end the wait: it only tells where the Response will be sent.
        const QDBusPendingReply<QDBusObjectPath> reply = watcher;
        if (reply.isError()) {
            const QDBusError error = reply.error();
            finish({portalAbsent(error) ? PortalAnswer::NoPortal : PortalAnswer::Failed, {}, error.name() + QStringLiteral(": ") + error.message()});
        } else if (!m_finished) {
            // An older portal may put the Request elsewhere than predicted.
            listenAt(reply.value().path());
        }
    });
    // The Response can come before the call's reply: the loop ends on
    // whichever settles the matter first.
    timer.start(limit);
    loop.exec(userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    // After a timeout or a cancel the subscription stays, and the caller has to keep this object
    // alive for a late answer to be heard.
    if (!waitsForLateAnswer())
        stopListening();
    return m_answer;
}

void PortalRequest::finishAsk(PortalResponse response)
{
    if (m_finished)
        return;
    m_finished = true;
    m_response = std::move(response);
    emit settled();
}

void PortalRequest::onAskResponse(uint response, const QVariantMap& results)
{
    // Unlike onResponse(), this counts every number above 1 as Ended. The results are handed on
    // unexamined, whatever the outcome.
    finishAsk({response == 0 ? PortalResponse::Done : response == 1 ? PortalResponse::Cancelled : PortalResponse::Ended,
               results, QStringLiteral("portal response %1").arg(response)});
}

PortalResponse PortalRequest::ask(const QString& interface, const QString& method, const QVariantList& arguments,
                                  QVariantMap options, std::chrono::milliseconds limit)
{
    m_finished = false;
    // Clears the previous request's results and detail, which would otherwise remain in a reused
    // object.
    m_response = {};
    if (!m_bus.isConnected())
        return {PortalResponse::NoPortal, {}, noBusDetail(m_bus)};
    const QString token = QStringLiteral("pintravo%1").arg(QRandomGenerator::global()->generate());
    QString listening = requestPath(m_bus, token);
    // These two take the place of listenAt() and stopListening(), because the Response must reach
    // onAskResponse() here. They leave m_listening alone.
    const auto listen = [&](const QString& path) {
        return m_bus.connect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                             SLOT(onAskResponse(uint, QVariantMap)));
    };
    const auto stop = [&] {
        m_bus.disconnect(portalService, listening, requestInterface, QStringLiteral("Response"), this,
                         SLOT(onAskResponse(uint, QVariantMap)));
    };
    if (!listen(listening))
        return {PortalResponse::NoPortal, {}, QStringLiteral("cannot listen for the portal's answer: ") + m_bus.lastError().message()};

    // Added after the caller's options, so a handle_token among those is replaced; the portal must
    // be given the token that the predicted path was built from.
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, interface, method);
    // The options go last as a single map argument, after the method's own arguments.
    call.setArguments(arguments + QVariantList{options});

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        finishAsk({PortalResponse::TimedOut, {}, QStringLiteral("%1: no answer within %2 s").arg(method).arg(limit.count() / 1000.0)});
    });
    QObject::connect(this, &PortalRequest::settled, &loop, &QEventLoop::quit);
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(call, int(limit.count())));
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&] {
        // stop() reads `listening` by reference, so it has to run before the variable takes the
        // new path; otherwise the old subscription would stay.
        const QDBusPendingReply<QDBusObjectPath> reply = watcher;
        if (reply.isError()) {
            const QDBusError error = reply.error();
            finishAsk({portalAbsent(error) ? PortalResponse::NoPortal : PortalResponse::Failed, {},
                       method + QStringLiteral(": ") + error.name() + QStringLiteral(": ") + error.message()});
        } else if (!m_finished && reply.value().path() != listening) {
            // An older portal may put the Request elsewhere than predicted.
            stop();
            listening = reply.value().path();
            listen(listening);
        }
    });
    timer.start(limit);
    // A quit() before exec() has no effect, so a request already settled must not enter the loop.
    if (!m_finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    stop();
    // `listening` still holds the Request's last known path, since stop() does not clear it. The
    // Close is sent without waiting for a reply, so the time limit is not stretched.
    if (m_response.outcome == PortalResponse::TimedOut) {
        // The desktop's dialog, if it shows one, goes with the request.
        m_bus.call(QDBusMessage::createMethodCall(portalService, listening, requestInterface, QStringLiteral("Close")),
                   QDBus::NoBlock);
    }
    // Timeout and bus error details already begin with the method's name; only those from
    // onAskResponse() lack it. "portal response 2" for CreateSession becomes "CreateSession:
    // portal response 2".
    if (m_response.outcome != PortalResponse::Done && m_response.detail.startsWith(QLatin1String("portal response")))
        m_response.detail = method + QStringLiteral(": ") + m_response.detail;
    return m_response;
}

} // namespace platform
