#include "TaskbarIcon.h"

#include "Application.h"
#include "TrayTip.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QHelpEvent>
#include <QSystemTrayIcon>
#include <QToolTip>
#include <QWindow>

namespace platform {

TaskbarIcon::TaskbarIcon(QObject* owner)
    : QObject(owner)
    , m_icon(new QSystemTrayIcon(this))
{
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            if (::Application)
                ::Application->BringToFront();
            emit click();
            break;
        default: // the second press of a double click was a click already; the
                 // context menu opens by itself; the middle button does nothing
            break;
        }
    });
    qApp->installEventFilter(this); // see eventFilter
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
    if (event->type() == QEvent::WindowBlocked && isXEmbedIconWindow(watched)) {
        // A modal window (the picker, the About box, a dialog) blocks every
        // other window of the program, the docked icon too. The icon must
        // still answer, so it becomes a transient of the modal window, which
        // Qt leaves unblocked. Each new modal window blocks it anew and takes
        // it over.
        QWindow* iconWindow = static_cast<QWidget*>(watched)->windowHandle();
        if (iconWindow && QGuiApplication::modalWindow())
            iconWindow->setTransientParent(QGuiApplication::modalWindow());
    } else if (event->type() == QEvent::ToolTip && isXEmbedIconWindow(watched)) {
        // The tip belongs to the desktop: it keeps the desktop's colours, not
        // the program's hint colour. (A StatusNotifierItem host draws it itself.)
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_icon->toolTip(), static_cast<QWidget*>(watched));
        if (::Application) {
            for (QWidget* tip : QApplication::topLevelWidgets()) {
                if (tip->objectName() == QLatin1String("qtooltip_label") && tip->isVisible())
                    tip->setPalette(::Application->systemHintPalette());
            }
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

TaskbarIcon::~TaskbarIcon()
{
    m_icon->hide();
}

void TaskbarIcon::setIcon(const QIcon& icon)
{
    m_icon->setIcon(icon);
}

void TaskbarIcon::setHint(const QString& hint)
{
    m_icon->setToolTip(cutToCodePageBytes(hint));
}

QString TaskbarIcon::shownTip() const
{
    return m_icon->toolTip();
}

void TaskbarIcon::setPopupMenu(QMenu* menu)
{
    m_icon->setContextMenu(menu);
}

QMenu* TaskbarIcon::popupMenu() const
{
    return m_icon->contextMenu();
}

void TaskbarIcon::setVisible(bool visible)
{
    m_icon->setVisible(visible);
}

bool TaskbarIcon::isVisible() const
{
    return m_icon->isVisible();
}

} // namespace platform
