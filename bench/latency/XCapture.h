#pragma once

#include "CaptureTimes.h"

#include <QString>
#include <functional>
#include <memory>

// Drives the running program on an X server as a user would (the pointer
// through XTest) and watches its windows with the Damage extension: a window's
// frame is on the screen once the server has drawn every pixel of it, the
// moment the damage it reports covers the whole window.
class XCapture {
public:
    // `mainTitle`: the main window's title; `pickerTitle` the picker's;
    // `desktop`: what the screen shows with no window of the program on it.
    XCapture(const QString& mainTitle, const QString& pickerTitle, const QImage& desktop);
    ~XCapture();

    // Clicks the capture button, waits for the picker, drags `cut` over it,
    // waits for the main window. Checks that the picker showed the desktop one
    // to one and that the main window shows the cut.
    CaptureTimes capture(const QRect& cut);

    // From now on each capture is started by `start` (which returns the
    // moment it started it) instead of a click on the capture button.
    void startBy(std::function<LatencyClock::time_point()> start);

private:
    struct State;
    std::unique_ptr<State> d;
};
