#include "CommitAfterConfigure.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace platform {

void CommitAfterConfigure::installWhereNeeded(QObject* application)
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        application->installEventFilter(new CommitAfterConfigure(application));
}

bool CommitAfterConfigure::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->isVisible())
            widget->update(0, 0, 1, 1);
    }
    return false;
}

} // namespace platform
