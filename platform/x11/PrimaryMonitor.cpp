/*
 * Picks the primary monitor's rectangle by trying sources in falling order of authority, passing
 * over empty ones.
 */
#include "PrimaryMonitor.h"

namespace platform {

QRect choosePrimaryMonitor(const QList<MonitorInfo>& monitors, const QRect& primaryOutput, QSize root)
{
    for (const MonitorInfo& monitor : monitors)
        if (monitor.primary && !monitor.rect.isEmpty())
            return monitor.rect;
    if (!primaryOutput.isEmpty())
        return primaryOutput;
    for (const MonitorInfo& monitor : monitors)
        if (!monitor.rect.isEmpty())
            return monitor.rect;
    // Also the answer when the monitor list is empty.
    return QRect(QPoint(0, 0), root);
}

} // namespace platform
