/*
 * Passes the wait on to the watcher that the desktop's window system makes for the window.
 */
#include "WindowOnScreen.h"

#include "session/Desktop.h"

namespace platform {

WindowOnScreen::WindowOnScreen(const QWidget* window)
    : m_leaving(desktop().windows().watchLeaving(window))
{
}

// Defined here because unique_ptr needs the complete WindowLeaving to delete it.
WindowOnScreen::~WindowOnScreen() = default;

void WindowOnScreen::waitUntilOffScreen(int timeoutMs) const
{
    m_leaving->waitUntilOffScreen(timeoutMs);
}

} // namespace platform
