#include "TaskbarIcon.h"

#include "Application.h"
#include "StatusNotifierItem.h"
#include "TrayTip.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusServiceWatcher>
#include <QEvent>
#include <QIcon>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <algorithm>

namespace platform {

namespace {

const QString statusNotifierWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

} // namespace

TaskbarIcon::TaskbarIcon(QObject* owner)
    : QObject(owner)
    , m_icon(new QSystemTrayIcon(this))
{
    // A StatusNotifierItem host tells of clicks through this signal. The
    // XEmbed icon's own mouse events never reach it: see iconMouseEvent.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            if (::Application)
                ::Application->BringToFront();
            emit click();
            break;
        case QSystemTrayIcon::Context:
            // The host asks the item to show its menu itself (swaybar does;
            // hosts that show the exported menu on their own never ask).
            openMenuForHost();
            break;
        default: // the second press of a double click was a click already; the
                 // middle button does nothing
            break;
        }
    });
    qApp->installEventFilter(this); // see eventFilter

    // A StatusNotifierItem host is gone when the watcher it runs leaves the
    // bus (swaybar runs its own), or when the watcher says the last host left.
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto* watcher = new QDBusServiceWatcher(statusNotifierWatcher, bus,
                                            QDBusServiceWatcher::WatchForUnregistration | QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, &TaskbarIcon::statusNotifierHostLeft);
    bus.connect(statusNotifierWatcher, QStringLiteral("/StatusNotifierWatcher"), statusNotifierWatcher,
                QStringLiteral("StatusNotifierHostUnregistered"), this, SLOT(statusNotifierHostLeft()));
    // A watcher that comes after the program: see StatusNotifierItem.h.
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &TaskbarIcon::statusNotifierWatcherCame);
    bus.connect(statusNotifierWatcher, QStringLiteral("/StatusNotifierWatcher"), statusNotifierWatcher,
                QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(statusNotifierWatcherCame()));
}

namespace {

// Whether Qt put a StatusNotifierItem of its own on the bus for this process
// (it names them org.kde.StatusNotifierItem-PID-N, N from 1; 0 is ours).
bool qtItemOnBus()
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return false;
    const QString prefix = QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid());
    const QStringList names = bus->registeredServiceNames().value();
    return std::any_of(names.begin(), names.end(), [&](const QString& name) { return name.startsWith(prefix) && !name.endsWith(QLatin1String("-0")); });
}

} // namespace

void TaskbarIcon::statusNotifierWatcherCame()
{
    if (!m_icon->isVisible())
        return;
    if (m_ownItem) {
        m_ownItem->registerWithWatcher(); // a new watcher knows nothing of it
        return;
    }
    // Qt's own item registers again by itself; Qt's XEmbed icon docks into a
    // tray of its kind by itself.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus || !bus->isServiceRegistered(statusNotifierWatcher) || qtItemOnBus()
        || QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_ownItem = new StatusNotifierItem(this);
    m_ownItem->setIcon(m_icon->icon());
    m_ownItem->setToolTip(m_icon->toolTip());
    connect(m_ownItem, &StatusNotifierItem::activated, this, [this] {
        if (::Application)
            ::Application->BringToFront();
        emit click();
    });
    connect(m_ownItem, &StatusNotifierItem::menuAsked, this, &TaskbarIcon::openMenuForHost);
    m_ownItem->registerWithWatcher();
}

void TaskbarIcon::statusNotifierHostLeft()
{
    if (!m_icon->isVisible())
        return;
    QDBusInterface watcher(statusNotifierWatcher, QStringLiteral("/StatusNotifierWatcher"), statusNotifierWatcher);
    if (watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool())
        return; // another host still shows the icon
    emit hostLost();
}

void TaskbarIcon::openMenuForHost()
{
    QMenu* menu = m_icon->contextMenu();
    if (!menu || menu->isVisible())
        return;
    // The host does not say where its icon is. Where the program cannot read
    // the pointer outside its own windows (Wayland), this is where the pointer
    // last left them, on the way to the icon. With no window of the program
    // active, the menu becomes a window of its own, which the desktop places:
    // of a fixed size, so that a tiling desktop floats it rather than
    // stretching it over the screen.
    menu->setFixedSize(menu->sizeHint());
    menu->popup(QCursor::pos());
}

namespace {

// The window Qt docks in an XEmbed tray.
bool isXEmbedIconWindow(QObject* object)
{
    return object->isWidgetType() && qstrcmp(object->metaObject()->className(), "QSystemTrayIconSys") == 0;
}

} // namespace

bool TaskbarIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (!isXEmbedIconWindow(watched))
        return QObject::eventFilter(watched, event);
    auto* iconWindow = static_cast<QWidget*>(watched);

    switch (event->type()) {
    case QEvent::WindowBlocked:
        // A modal window (the picker, the About box, a dialog) blocks every
        // other window of the program, the docked icon too. The icon must
        // still answer, so it becomes a transient of the modal window, which
        // Qt leaves unblocked. Each new modal window blocks it anew and takes
        // it over.
        if (iconWindow->windowHandle() && QGuiApplication::modalWindow())
            iconWindow->windowHandle()->setTransientParent(QGuiApplication::modalWindow());
        break;
    case QEvent::ToolTip:
        // The tip belongs to the desktop: it keeps the desktop's colours, not
        // the program's hint colour. (A StatusNotifierItem host draws it itself.)
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_icon->toolTip(), iconWindow);
        if (::Application) {
            for (QWidget* tip : QApplication::topLevelWidgets()) {
                if (tip->objectName() == QLatin1String("qtooltip_label") && tip->isVisible())
                    tip->setPalette(::Application->systemHintPalette());
            }
        }
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        return iconMouseEvent(iconWindow, event);
    case QEvent::Hide:
        // Qt hides the docked window itself when the tray host goes away. The
        // program's own hiding (setVisible(false), the destructor) makes the
        // icon invisible first.
        if (!event->spontaneous() && m_icon->isVisible()) {
            m_pressed = {};
            emit hostLost();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool TaskbarIcon::iconMouseEvent(QWidget* iconWindow, QEvent* event)
{
    // Qt would act on the press (a click, or the menu). The icon acts on the
    // release instead, and only on one over the icon after a press on it: a
    // press dragged off the icon is taken back by releasing elsewhere.
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressed |= mouse->button();
        break;
    case QEvent::MouseButtonDblClick:
        break; // the second press of a double click: its first was the click
    case QEvent::MouseButtonRelease: {
        const bool pressedHere = m_pressed.testFlag(mouse->button());
        m_pressed &= ~mouse->button();
        if (!pressedHere || !iconWindow->rect().contains(mouse->position().toPoint()))
            break;
        if (mouse->button() == Qt::LeftButton) {
            if (::Application)
                ::Application->BringToFront();
            emit click();
        } else if (mouse->button() == Qt::RightButton && m_icon->contextMenu()) {
            openMenuAt(mouse->globalPosition().toPoint());
        }
        break;
    }
    default:
        break;
    }
    return true; // Qt's own handling of the icon's mouse is left out
}

TaskbarIcon::~TaskbarIcon()
{
    m_icon->hide();
    delete m_ownItem;
}

void TaskbarIcon::setIcon(const QIcon& icon)
{
    m_icon->setIcon(icon);
    if (m_ownItem)
        m_ownItem->setIcon(icon);
}

void TaskbarIcon::setHint(const QString& hint)
{
    m_icon->setToolTip(cutToCodePageBytes(hint));
    if (m_ownItem)
        m_ownItem->setToolTip(m_icon->toolTip());
}

QString TaskbarIcon::shownTip() const
{
    return m_icon->toolTip();
}

void TaskbarIcon::openMenuAt(const QPoint& at)
{
    m_menuAt = at;
    m_menuOpenedWhileActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    m_icon->contextMenu()->popup(at);
}

void TaskbarIcon::menuClosing()
{
    // Qt closes every popup when the application stops being active. On X it
    // learns that the focus has gone only a moment after the window manager
    // took it (the main window minimised or hidden to the tray, the picker
    // closed), so a menu opened from the icon within that moment would close
    // by itself. While the menu holds the pointer and the keyboard, the user
    // cannot move the focus (another program can), so such a close is never
    // the user's: the menu opens again, once, where it was.
    const bool closedByLateDeactivation =
        m_menuOpenedWhileActive && QGuiApplication::applicationState() != Qt::ApplicationActive;
    m_menuOpenedWhileActive = false;
    if (!closedByLateDeactivation)
        return;
    // Not from inside the close: Qt goes on closing popups while any is open.
    QTimer::singleShot(0, this, [this] {
        QMenu* menu = m_icon->contextMenu();
        if (menu && !menu->isVisible())
            menu->popup(m_menuAt);
    });
}

void TaskbarIcon::setPopupMenu(QMenu* menu)
{
    if (QMenu* previous = m_icon->contextMenu())
        disconnect(previous, &QMenu::aboutToHide, this, &TaskbarIcon::menuClosing);
    m_icon->setContextMenu(menu);
    if (menu)
        connect(menu, &QMenu::aboutToHide, this, &TaskbarIcon::menuClosing);
}

QMenu* TaskbarIcon::popupMenu() const
{
    return m_icon->contextMenu();
}

void TaskbarIcon::setVisible(bool visible)
{
    m_icon->setVisible(visible);
    if (visible) {
        statusNotifierWatcherCame();
    } else {
        delete m_ownItem; // leaves the bus, and so the tray
        m_ownItem = nullptr;
    }
}

bool TaskbarIcon::isVisible() const
{
    return m_icon->isVisible();
}

} // namespace platform
