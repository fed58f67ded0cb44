/*
 * Tells XWayland from other X servers by asking for its extension first and, when that does not
 * settle it, by reading the names of the RandR outputs.
 */
#include "XwaylandCheck.h"

#include "XcbReply.h"

#include <cstring>
#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace platform {

bool isXwayland(xcb_connection_t* c)
{
    if (!c || xcb_connection_has_error(c))
        return false;
    constexpr char name[] = "XWAYLAND";
    // sizeof counts the closing NUL, which the protocol's name length leaves out: 9 - 1 = 8.
    auto extension = xcbReply(xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr));
    if (extension && extension->present)
        return true;

    // A request of an extension the server lacks would close the connection.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!randr || !randr->present)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto resources = xcbReply(
        xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, root), nullptr));
    if (!resources)
        return false;
    // The array lies inside the reply, so `resources` must outlive the loop.
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    for (int i = 0; i < xcb_randr_get_screen_resources_current_outputs_length(resources.get()); ++i) {
        auto output = xcbReply(
            xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr));
        if (!output)
            continue;
        const auto* outputName = reinterpret_cast<const char*>(xcb_randr_get_output_info_name(output.get()));
        const int length = xcb_randr_get_output_info_name_length(output.get());
        // The name in the reply has no closing NUL, so its length is tested first: XWAYLAND0
        // matches on its first 8 characters, while HDMI-1, with 6, is passed over.
        if (length >= 8 && std::strncmp(outputName, name, 8) == 0)
            return true;
    }
    return false;
}

} // namespace platform
