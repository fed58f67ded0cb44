#pragma once

#include <QRect>
#include <QSize>

class QScreen;

namespace platform {

// Qt's screen for a monitor given in the display's own pixels (as the screen
// source names it): the one with that very rectangle (in device pixels, or as
// Qt's own geometry where the compositor lays out its outputs in device
// pixels, see coverMonitor), else the one holding its centre, else the
// primary screen.
QScreen* screenOfMonitor(const QRect& monitor);

// A Qt screen's rectangle in the display's own pixels. Qt keeps a screen's
// top-left corner in the display's pixels and scales only its size.
QRect monitorOfScreen(const QScreen* screen);

// How many of a monitor's own pixels (`monitor`, its size) lie on one device
// pixel of a window that Qt draws over the whole of it (`device`, at
// `devicePixelRatio`). 1 where Qt draws the monitor's pixels one to one (a
// rounding of Qt's logical size aside), or where the two are not the same
// area scaled (their sides differ in proportion). Otherwise the compositor
// scales the window's pixels on their way to the screen: at a fractional
// output scale, which Qt 6.4 draws at the next whole one (1536 pixels across
// at 1.5 are 2048 device pixels: 0.75), or for an XWayland window on a scaled
// output (2 at scale 2).
qreal monitorPixelsPerDevicePixel(QSize monitor, QSize device, qreal devicePixelRatio);

// A window over the whole of a Qt screen (its `geometry` and
// `devicePixelRatio`) that shows a monitor of `monitor` device pixels (as
// the screen source reports it) in a picture of `picture` pixels: the
// window's geometry in Qt's coordinates, and the picture pixels to draw on
// each of its device pixels (monitorPixelsPerDevicePixel). Most compositors
// tell Qt a screen's size in logical pixels. Mutter, in its usual layout,
// tells it in device pixels (3840 x 2160 for a 4K monitor at scale 2) with the
// scale beside it, yet sizes windows in logical pixels (1920 x 1080 there): a
// screen whose Qt size is the monitor's device size at a ratio above 1 is
// taken as such, and the window gets the logical size.
struct MonitorCover {
    QRect window;
    qreal pictureScale = 1;
};
MonitorCover coverMonitor(const QRect& geometry, qreal devicePixelRatio, QSize monitor, QSize picture);

} // namespace platform
