#pragma once

#include "x11/XWindowOnScreen.h"

class QWidget;

namespace platform {

// A top-level window as the display shows it, taken before the window is
// hidden, so that the screen can be read without it.
class WindowOnScreen {
public:
    explicit WindowOnScreen(const QWidget* window);

    // After the window has been hidden: returns once the display no longer
    // draws it, or after `timeoutMs`.
    // - On X (also XWayland): once neither the window nor its window
    //   manager's frame is viewable.
    // - With Qt on Wayland: once the compositor has been told. Qt sends its
    //   requests when its event loop runs, so they are sent here (user input
    //   stays queued); the compositor takes the window away before it next
    //   draws the screen, which is the frame a screen copy or the desktop
    //   portal reads. A compositor may still show a window's last picture
    //   while it waits for other windows to redraw at a new layout (sway's
    //   transactions, up to 200 ms); no client can see that.
    void waitUntilOffScreen(int timeoutMs = 2000) const;

private:
    XWindowOnScreen m_x11;
};

} // namespace platform
