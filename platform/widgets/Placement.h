#pragma once

#include <QPoint>
#include <QSize>

namespace platform {

// Where a window centred on the desktop goes when it is first shown: the middle
// of the virtual desktop that spans all monitors, never left of or above it.
// Integer division truncates, as the window system does.
inline QPoint desktopCentre(QSize desktop, QSize window)
{
    return QPoint(qMax(0, (desktop.width() - window.width()) / 2), qMax(0, (desktop.height() - window.height()) / 2));
}

} // namespace platform
