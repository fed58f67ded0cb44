/*
 * Turns the activation of a visible top-level widget into a tiny update request.
 */
#include "CommitAfterConfigure.h"

#include <QEvent>
#include <QWidget>

namespace platform {

bool CommitAfterConfigure::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->isVisible())
            widget->update(0, 0, 1, 1);
    }
    // False lets the activation reach its window.
    return false;
}

} // namespace platform
