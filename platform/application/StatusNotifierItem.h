#pragma once

#include <QDBusConnection>
#include <QIcon>
#include <QObject>
#include <QString>

namespace platform {

// A StatusNotifierItem of the program's own, for the tray icon where Qt has
// none on the bus. Qt 6.4 decides once, when its first tray icon is made,
// whether a StatusNotifierItem host is there; if none is (the panel starts
// after the program), it never puts an item on the bus for that process, on
// Qt's Wayland platform no icon ever shows (its XEmbed icon on X docks into a
// tray that comes later by itself). This item is made when the
// StatusNotifierWatcher appears and registers with it: the icon, the tip,
// the title; no exported menu, so the host asks for the menu (ContextMenu)
// and the program opens its own.
class StatusNotifierItem : public QObject {
    Q_OBJECT
public:
    explicit StatusNotifierItem(QObject* parent = nullptr, QDBusConnection bus = QDBusConnection::sessionBus());
    ~StatusNotifierItem() override;

    // Puts the item on the bus and registers it with the watcher; false when
    // either fails.
    bool registerWithWatcher();
    QString serviceName() const { return m_service; }

    void setIcon(const QIcon& icon);
    void setToolTip(const QString& tip);

signals:
    void activated();   // the host's left click
    void menuAsked();   // the host asks the item to show its menu

private:
    friend class StatusNotifierItemAdaptor;
    QIcon m_icon;
    QString m_tip;
    QString m_service;
    QDBusConnection m_bus;
    bool m_onBus = false;
};

} // namespace platform
