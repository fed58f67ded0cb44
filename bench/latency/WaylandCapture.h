#pragma once

#include "CaptureTimes.h"

#include <QString>
#include <functional>
#include <memory>

// Drives the running program under sway as a user would (the pointer through
// wayvnc's virtual pointer, $WAYVNC_SOCKET) and watches the screen through
// the compositor's screen copy: a frame is on the screen at the time the
// compositor gives for the output frame that first shows it.
//
// - The picker: sway tells over its IPC socket ($SWAYSOCK) when the picker's
//   window maps; the first output frame after that which redraws the screen
//   shows it (sway shows a new window only once it has answered the layout
//   sway gave it, which is after that message).
// - The main window: the first output frame in which the main picture's
//   place on the screen shows the cut's pixels.
class WaylandCapture {
public:
    // `desktop`: what the screen shows with no window of the program on it.
    WaylandCapture(const QString& mainTitle, const QString& pickerTitle, const QImage& desktop);
    ~WaylandCapture();

    CaptureTimes capture(const QRect& cut);

    // From now on each capture is started by `start` (which returns the
    // moment it started it) instead of a click on the capture button.
    void startBy(std::function<LatencyClock::time_point()> start);

private:
    struct State;
    std::unique_ptr<State> d;
};
