/*
 * Notes a window's X id and its outermost frame's at construction, then polls the server until
 * neither is viewable. The object has to be made before the window is hidden, while the frame is
 * still around it.
 */
#include "XWindowOnScreen.h"

#include "FrameWalk.h"
#include "QtConnection.h"
#include "XcbReply.h"

#include <QElapsedTimer>
#include <QWidget>
#include <chrono>
#include <thread>

namespace platform {

namespace {

// Viewable: mapped, and so are all its ancestors. A window that no longer
// exists is not.
bool isViewable(xcb_connection_t* c, xcb_window_t window)
{
    xcb_generic_error_t* error = nullptr;
    auto attributes = xcbReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error));
    xcbReply(error);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

XWindowOnScreen::XWindowOnScreen(const QWidget* window)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window || !window->internalWinId())
        return;
    m_window = quint32(window->internalWinId());
    const std::optional<WindowFrame> frame = outermostFrame(c, m_window);
    m_frame = frame ? frame->frame : m_window;
}

void XWindowOnScreen::waitUntilOffScreen(int timeoutMs) const
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !m_window)
        return;
    QElapsedTimer clock;
    clock.start();
    // Both are asked, as the frame can stay mapped after the window inside it has gone. Running
    // out of time ends the wait silently, so a return does not prove the window is off the screen.
    while ((isViewable(c, m_frame) || isViewable(c, m_window)) && clock.elapsed() < timeoutMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace platform
