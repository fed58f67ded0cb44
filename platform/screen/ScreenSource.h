#pragma once

#include "graphics/Bitmap.h"

#include <QRect>
#include <memory>

namespace platform {

// Where screen pictures come from. The program reads the primary monitor's
// place, the virtual desktop's size and the pixels of a rectangle of the screen;
// tests put a source of their own in place of the display.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;

    // The primary monitor, in the screen's own pixels, relative to the top-left
    // corner of the virtual desktop (on X the primary need not sit at 0,0).
    virtual QRect primaryMonitor() = 0;

    // The size of the virtual desktop that spans all monitors.
    virtual QSize virtualDesktop() = 0;

    // The display's pixel layout: what its grabs are in, and what a bitmap
    // made to be shown on it (an image control's blank canvas) takes.
    virtual PixelFormat pixelFormat() = 0;

    // A one-to-one copy of the screen's pixels under `rect`, in the display's
    // own layout: no scaling, no conversion.
    virtual Bitmap grab(const QRect& rect) = 0;

    // The whole primary monitor, as grab(primaryMonitor()) gives it.
    virtual Bitmap grabPrimaryMonitor() { return grab(primaryMonitor()); }

    // Readies the first grabPrimaryMonitor() where that grab would otherwise
    // spend its time on memory made for it (the capture command calls it
    // while it waits before the grab); does nothing after that.
    virtual void prepareFirstGrab() {}
};

// The source the program uses, made at its first use (start-up): the first
// the desktop offers that can be had (Desktop::makeScreenSource), or the one
// the program's variable forces. Throws PlatformError when none can be had.
ScreenSource& screen();

// Puts `source` in place of the current one (tests; a display without X).
void setScreenSource(std::unique_ptr<ScreenSource> source);

} // namespace platform
