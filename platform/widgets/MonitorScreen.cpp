/*
 * Converts between Qt's screen geometry and a monitor's own pixels. To cover a monitor, the
 * window's geometry is settled first, and the picture scale is then worked out from that window's
 * device size; finding a screen compares each one's converted rectangle with the monitor's.
 */
#include "MonitorScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace platform {

QRect monitorOfScreen(const QScreen* screen)
{
    const QRect logical = screen->geometry();
    return QRect(logical.topLeft(), (QSizeF(logical.size()) * screen->devicePixelRatio()).toSize());
}

qreal monitorPixelsPerDevicePixel(QSize monitor, QSize device, qreal devicePixelRatio)
{
    // Qt's logical size is whole pixels: its device size may be off by the ratio.
    const int slack = int(std::ceil(devicePixelRatio));
    const auto near = [slack](int a, int b) { return std::abs(a - b) <= slack; };
    if (monitor.isEmpty() || device.isEmpty() || (near(monitor.width(), device.width()) && near(monitor.height(), device.height())))
        return 1;
    // The width sets the scale and the height must confirm it: 3840 x 2160 over 1920 x 1080 gives
    // 2, but over 1920 x 1200 the height would be 2400, so the result is 1.
    const qreal scale = qreal(monitor.width()) / device.width();
    return near(monitor.height(), qRound(device.height() * scale)) ? scale : 1;
}

namespace {

bool sameSize(QSize a, QSize b, int slack)
{
    return std::abs(a.width() - b.width()) <= slack && std::abs(a.height() - b.height()) <= slack;
}

} // namespace

MonitorCover coverMonitor(const QRect& geometry, qreal devicePixelRatio, QSize monitor, QSize picture)
{
    QRect window = geometry;
    // Only the size changes; the top-left corner stays.
    if (devicePixelRatio > 1 && !monitor.isEmpty() && sameSize(geometry.size(), monitor, 1))
        window.setSize((QSizeF(geometry.size()) / devicePixelRatio).toSize());
    const QSize device = (QSizeF(window.size()) * devicePixelRatio).toSize();
    return {window, monitorPixelsPerDevicePixel(picture, device, devicePixelRatio)};
}

QScreen* screenOfMonitor(const QRect& monitor)
{
    QScreen* holding = nullptr;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect rect = monitorOfScreen(screen);
        // An exact match ends the search at once, whereas a screen that merely holds the centre is
        // remembered, since a later one may match exactly.
        if (rect == monitor || (screen->devicePixelRatio() > 1 && screen->geometry() == monitor))
            return screen;
        if (!holding && rect.contains(monitor.center()))
            holding = screen;
    }
    return holding ? holding : QGuiApplication::primaryScreen();
}

} // namespace platform
