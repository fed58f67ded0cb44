#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace platform {

// One monitor as the display server lists it.
struct MonitorInfo {
    QRect rect;
    bool primary = false;
};

// Which rectangle of the screen is the primary monitor, from what the display
// server tells: the monitor flagged primary; else the output named primary
// (`primaryOutput`, empty when none is named); else the first monitor; else the
// whole root window. Monitors of zero size are skipped.
QRect choosePrimaryMonitor(const QList<MonitorInfo>& monitors, const QRect& primaryOutput, QSize root);

} // namespace platform
