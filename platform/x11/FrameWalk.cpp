/*
 * Climbs the X window tree parent by parent, one server round trip per level, until the next
 * parent is the root.
 */
#include "FrameWalk.h"

#include "XcbReply.h"

namespace platform {

std::optional<WindowFrame> outermostFrame(xcb_connection_t* c, xcb_window_t window)
{
    std::optional<WindowFrame> found;
    xcb_window_t current = window;
    for (;;) {
        auto tree = xcbReply(xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr));
        if (!tree)
            break;
        // Recorded before climbing, so a later failed query still leaves a result.
        found = WindowFrame{tree->root, current};
        if (tree->parent == tree->root || tree->parent == XCB_NONE)
            break;
        current = tree->parent;
    }
    return found;
}

} // namespace platform
