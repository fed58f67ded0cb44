#include "DisplaySync.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <xcb/xcb.h>

namespace platform {

namespace {

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Viewable: mapped, and so are all its ancestors. A window that no longer
// exists is not.
bool isViewable(xcb_connection_t* c, xcb_window_t window)
{
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error);
    std::free(error);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

} // namespace

WindowOnScreen::WindowOnScreen(const QWidget* window)
{
    xcb_connection_t* c = x11Connection();
    if (!c || !window || !window->internalWinId())
        return;
    m_window = quint32(window->internalWinId());
    // Up the tree to the child of the root: the window manager's frame, or the
    // window itself where there is no window manager.
    xcb_window_t current = m_window;
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr);
        if (!tree)
            break;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_NONE)
            break;
        current = parent;
    }
    m_frame = current;
}

void WindowOnScreen::waitUntilOffScreen(int timeoutMs) const
{
    xcb_connection_t* c = x11Connection();
    if (!c || !m_window)
        return;
    QElapsedTimer clock;
    clock.start();
    while ((isViewable(c, m_frame) || isViewable(c, m_window)) && clock.elapsed() < timeoutMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace platform
