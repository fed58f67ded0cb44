#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class QIcon;
class QMenu;
class QSystemTrayIcon;

namespace platform {

class StatusNotifierItem;

// A tray icon over QSystemTrayIcon, which speaks both the XEmbed tray and the
// StatusNotifierItem protocol. It enters the tray when made visible and leaves
// it when destroyed with its owner; without a tray host it waits and docks as
// soon as one starts.
//
// Mouse, on the icon docked as an XEmbed window (the program's own window):
// a press on the icon is remembered; the release of that button over the icon
// acts: the left button brings the program to the front and raises `click`,
// the right button opens the popup menu at the pointer. A release elsewhere (a
// press dragged off the icon) does nothing. The second press of a double click
// is no press, so a handler bound to `click` runs once for it. A
// StatusNotifierItem host (the tray of a Wayland desktop) reports clicks
// itself: its left click raises `click`; where it asks the item for its
// context menu rather than showing the exported one (swaybar), the popup menu
// opens at the pointer as the program last saw it, or, with no window of the
// program on the screen, as a window of its own that the desktop places.
//
// When the tray host goes away (the panel ends or restarts without a tray;
// the StatusNotifierWatcher leaves the bus or loses its last host) while the
// icon is in the tray, `hostLost` is raised: nothing on the screen is left to
// bring a hidden window back. The icon docks again by itself when a host
// comes back. Where Qt put no StatusNotifierItem on the bus (no host was
// there when the program started) and cannot dock its icon otherwise, the
// icon registers an item of its own once a StatusNotifierWatcher appears.
//
// The menu the docked icon opens while the program is active stays open when
// the program loses the focus after it opened: Qt may hear of a focus loss
// only once the menu is open, or another program may take the focus (see
// menuClosing).
//
// The icon and its menu keep answering while a modal window is open. Its
// XEmbed tip is drawn in the desktop's tip colours, not the program's hint
// colour (a StatusNotifierItem host draws the tip itself).
class TaskbarIcon : public QObject {
    Q_OBJECT
public:
    explicit TaskbarIcon(QObject* owner);
    ~TaskbarIcon() override;

    void setIcon(const QIcon& icon);

    // The tip; the tray shows at most its first 63 bytes (see TrayTip.h).
    void setHint(const QString& hint);
    QString shownTip() const;

    void setPopupMenu(QMenu* menu);
    QMenu* popupMenu() const;

    void setVisible(bool visible);
    bool isVisible() const;

signals:
    void click();
    void hostLost();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void statusNotifierHostLeft();
    void statusNotifierWatcherCame();
    void menuClosing();

private:
    bool iconMouseEvent(QWidget* icon, QEvent* event);
    void openMenuForHost();
    void openMenuAt(const QPoint& at);

    QSystemTrayIcon* m_icon;
    StatusNotifierItem* m_ownItem = nullptr; // where Qt has no item of its own on the bus
    Qt::MouseButtons m_pressed; // pressed on the docked icon, not yet released
    QPoint m_menuAt;            // where the docked icon last opened the menu
    bool m_menuOpenedWhileActive = false;
};

} // namespace platform
