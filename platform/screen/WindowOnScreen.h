#pragma once

#include <memory>

class QWidget;

namespace platform {

class WindowLeaving;

// A top-level window as the display shows it, taken before the window is
// hidden, so that the screen can be read without it.
class WindowOnScreen {
public:
    explicit WindowOnScreen(const QWidget* window);
    ~WindowOnScreen();

    // After the window has been hidden: returns once the display no longer
    // draws it, or after `timeoutMs`.
    // - On X (also XWayland): once neither the window nor its window
    //   manager's frame is viewable.
    // - With Qt on Wayland: once the compositor has been told, before it next
    //   draws the screen.
    void waitUntilOffScreen(int timeoutMs = 2000) const;

private:
    std::unique_ptr<WindowLeaving> m_leaving;
};

} // namespace platform
