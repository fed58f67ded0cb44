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
        Saved,    // `file` holds the screenshot
        Refused,  // the user said no (response 1)
        Failed,   // the portal gave up (response 2, or a reply it cannot have meant)
        NoPortal, // no session bus, no portal, or a portal without screenshots
        TimedOut, // no answer within the time limit
    };
    Outcome outcome = Failed;
    QString file;   // local path of the picture the portal saved
    QString detail; // what the bus or the portal said, for the message
};

// One org.freedesktop.portal.Screenshot request, not interactive, answered in
// a local event loop (user input held back) within `limit`. The Request
// object's path is predicted from a token of our own and its Response is
// listened for before the call goes out, so that an answer sent at once is
// not missed.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    explicit PortalRequest(QDBusConnection bus = QDBusConnection::sessionBus());
    PortalAnswer screenshot(std::chrono::milliseconds limit);

    // The path the portal gives the Request made by `bus` with `token`.
    static QString requestPath(const QDBusConnection& bus, const QString& token);

signals:
    void settled();

private slots:
    void onResponse(uint response, const QVariantMap& results);

private:
    bool listenAt(const QString& path);
    void stopListening();
    void finish(PortalAnswer answer);

    QDBusConnection m_bus;
    QString m_listening;
    PortalAnswer m_answer;
    bool m_finished = false;
};

} // namespace platform
