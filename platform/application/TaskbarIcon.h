#pragma once

#include <QObject>
#include <QString>

class QIcon;
class QMenu;
class QSystemTrayIcon;

namespace platform {

// A tray icon over QSystemTrayIcon, which speaks both the XEmbed tray and the
// StatusNotifierItem protocol. It enters the tray when made visible and leaves
// it when destroyed with its owner; without a tray host it waits and docks as
// soon as one starts.
//
// Mouse: the host reports a left click to the program on the press; the program
// is brought to the front, then `click` is raised. A double click raises `click`
// for its first press only, so a handler bound to it runs once. A right click
// opens the popup menu.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSystemTrayIcon* m_icon;
};

} // namespace platform
