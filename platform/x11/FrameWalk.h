#pragma once

#include <optional>
#include <xcb/xcb.h>

namespace platform {

// Where a top-level window hangs in the X window tree.
struct WindowFrame {
    xcb_window_t root = XCB_NONE;
    // The child of the root that holds the window: the frame a window manager
    // has put around it, or the window itself where there is none (or it is
    // not mapped yet).
    xcb_window_t frame = XCB_NONE;
};

// Walks up from `window` to the root. Empty when the server does not know
// `window`; a walk cut short (a frame destroyed meanwhile) ends at the last
// window it reached.
std::optional<WindowFrame> outermostFrame(xcb_connection_t* c, xcb_window_t window);

} // namespace platform
