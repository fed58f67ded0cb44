#pragma once

#include <QRect>

class QScreen;

namespace platform {

// Qt's screen for a monitor given in the display's own pixels (as the screen
// source names it): the one with that very rectangle, else the one holding its
// centre, else the primary screen.
QScreen* screenOfMonitor(const QRect& monitor);

// A Qt screen's rectangle in the display's own pixels. Qt keeps a screen's
// top-left corner in the display's pixels and scales only its size.
QRect monitorOfScreen(const QScreen* screen);

} // namespace platform
