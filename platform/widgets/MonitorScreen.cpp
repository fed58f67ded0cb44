#include "MonitorScreen.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

QRect monitorOfScreen(const QScreen* screen)
{
    const QRect logical = screen->geometry();
    return QRect(logical.topLeft(), (QSizeF(logical.size()) * screen->devicePixelRatio()).toSize());
}

QScreen* screenOfMonitor(const QRect& monitor)
{
    QScreen* holding = nullptr;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect rect = monitorOfScreen(screen);
        if (rect == monitor)
            return screen;
        if (!holding && rect.contains(monitor.center()))
            holding = screen;
    }
    return holding ? holding : QGuiApplication::primaryScreen();
}

} // namespace platform
