#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>

namespace platform {

// What the desktop portal answered to a screenshot request.
struct PortalAnswer {
    enum Outcome {
        Saved,     // `file` holds the screenshot
        Refused,   // the user cancelled (response 1)
        Failed,    // a reply the portal cannot have meant, or a failed call
        NoPortal,  // no session bus, no portal, or a portal without screenshots
        TimedOut,  // no answer within the time limit
        Ended,     // response 2: ended otherwise, as GNOME answers once screenshots were denied
        Cancelled, // the program stopped waiting (cancel())
    };
    Outcome outcome = Failed;
    QString file;   // local path of the picture the portal saved
    QString detail; // what the bus or the portal said, for the message
};

// What the desktop portal answered to any other request (ask()).
struct PortalResponse {
    enum Outcome {
        Done,      // `results` holds the portal's answer (response 0)
        Cancelled, // the user cancelled the desktop's dialog (response 1)
        Ended,     // the portal ended the request otherwise (response 2)
        NoPortal,  // no session bus, no portal, or one without the interface or method
        Failed,    // the call failed on the bus
        TimedOut,  // no answer within the time limit
    };
    Outcome outcome = Failed;
    QVariantMap results;
    QString detail; // what the bus or the portal said, for the message
};

// One org.freedesktop.portal.Screenshot request, not interactive, answered in
// a local event loop (user input held back) within `limit`. The Request
// object's path is predicted from a token of our own and its Response is
// listened for before the call goes out, so that an answer sent at once is
// not missed. A request that timed out or was cancelled goes on listening,
// and reports an answer that comes after all with answeredLate(), so that a
// file the portal made for it can still be cleaned up.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    explicit PortalRequest(QDBusConnection bus = QDBusConnection::sessionBus());
    // `userInput`: whether the wait handles the user's input (a window that
    // lets the user cancel it); it is held back otherwise.
    PortalAnswer screenshot(std::chrono::milliseconds limit, bool userInput = false);

    // Any method of the portal that answers through a Request object
    // (`interface`.`method`), called with `arguments` and then `options`, to
    // which the request's handle_token is added; answered the same way as a
    // screenshot, within `limit`.
    PortalResponse ask(const QString& interface, const QString& method, const QVariantList& arguments, QVariantMap options,
                       std::chrono::milliseconds limit);

    // The path the portal gives the Request made by `bus` with `token`.
    static QString requestPath(const QDBusConnection& bus, const QString& token);

public slots:
    // Stops waiting: screenshot() returns Cancelled.
    void cancel();

signals:
    void settled();
    void answeredLate(const platform::PortalAnswer& answer);

private slots:
    void onResponse(uint response, const QVariantMap& results);
    void onAskResponse(uint response, const QVariantMap& results);

private:
    bool listenAt(const QString& path);
    void stopListening();
    void finish(PortalAnswer answer);
    void finishAsk(PortalResponse response); // ask()'s counterpart of finish()
    bool waitsForLateAnswer() const;

    QDBusConnection m_bus;
    QString m_listening;
    PortalAnswer m_answer;
    bool m_finished = false;
    PortalResponse m_response; // ask()'s answer, once settled
};

} // namespace platform
