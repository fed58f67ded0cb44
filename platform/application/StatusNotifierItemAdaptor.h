/*
 * Declares what the panel can read, call and hear over D-Bus, with the structures that carry the
 * pictures and the tooltip. Properties with fixed answers are given inline, while the id, title,
 * icon and tooltip are worked out at each read. Calls from the panel arrive as slots, and the item
 * emits the change signals from outside.
 */
#pragma once

// The org.kde.StatusNotifierItem interface of StatusNotifierItem, as the
// panel reads it over D-Bus.

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QList>

namespace platform {

class StatusNotifierItem;

// One picture of the icon: ARGB32 pixels, each in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    // Holds width * height * 4 bytes, row after row without padding.
    QByteArray argb;
};
using SniPixmaps = QList<SniPixmap>;

// The field order is also the order on the bus, so the streaming operators must follow it.
struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString text;
};

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip);

// Property, slot and signal names are the D-Bus names themselves, so renaming one changes the
// interface the panel sees.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(platform::SniPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ iconName)
    Q_PROPERTY(platform::SniPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ iconName)
    Q_PROPERTY(platform::SniPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ iconName)
    Q_PROPERTY(platform::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const;
    QString title() const;
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    // Serves the main, overlay and attention names alike; being empty, it leaves IconPixmap as the
    // source of the picture.
    QString iconName() const { return {}; }
    SniPixmaps iconPixmap() const;
    SniPixmaps noPixmaps() const { return {}; }
    SniToolTip toolTip() const;
    // Tells the host that a left click is to call Activate rather than open a menu.
    bool itemIsMenu() const { return false; }
    // No exported menu: the host asks for it with ContextMenu.
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }

public slots:
    // The position is ignored; the call only raises the item's activated signal.
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);

signals:
    // Qt relays an exported adaptor's signals to the bus, so emitting one here reaches the panel.
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    // Also the adaptor's QObject parent, which deletes it; not owned here.
    StatusNotifierItem* m_item;
};

} // namespace platform

// Stands outside the namespace, as the macro requires, hence the qualified names.
Q_DECLARE_METATYPE(platform::SniPixmap)
Q_DECLARE_METATYPE(platform::SniToolTip)
