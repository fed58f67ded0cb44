#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QDBusObjectPath;
class QDBusPendingCallWatcher;

namespace platform {

// One shortcut as org.freedesktop.portal.GlobalShortcuts takes it (the D-Bus
// struct (sa{sv})): an id, and a description and a preferred trigger.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

// The program's actions as the desktop's global shortcuts, where the desktop
// portal offers them (org.freedesktop.portal.GlobalShortcuts): a session
// with the portal, the shortcuts bound in it with their preferred triggers
// (the desktop asks the user to confirm them), and `activated` when the user
// presses one. A portal that is not running, or runs without the interface,
// is not asked anything, and nothing is started for it. Nothing here waits:
// every call is answered through the event loop, and a failure anywhere
// leaves the program without shortcuts, as on a desktop without the portal.
class GlobalShortcuts : public QObject {
    Q_OBJECT
public:
    struct Shortcut {
        QString id;
        QString description;
        QString preferredTrigger; // in the XDG shortcuts format, such as "Print"
    };

    explicit GlobalShortcuts(QList<Shortcut> shortcuts, QDBusConnection bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);

    void start();
    bool isBound() const { return m_bound; }

signals:
    void activated(const QString& id);
    // The portal bound the shortcuts (`isBound`), or they will not be.
    void settled();

private slots:
    void onSessionResponse(uint response, const QVariantMap& results);
    void onBindResponse(uint response, const QVariantMap& results);
    void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp, const QVariantMap& options);

private:
    void createSession();
    void bind();
    QString listenForResponse(const char* slot);
    void stopListening(const char* slot);
    void giveUp();
    // Errors and replies of calls whose answer is a Request's Response.
    void whenCallFails(QDBusPendingCallWatcher* watcher, const char* slot);

    QList<Shortcut> m_shortcuts;
    QDBusConnection m_bus;
    QString m_request; // the Request whose Response is awaited
    QString m_session;
    bool m_bound = false;
    bool m_settled = false;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::PortalShortcut)
