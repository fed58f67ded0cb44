#include "ClipboardOwner.h"

#include "WindowProperties.h"
#include "XcbReply.h"

namespace platform {

bool serverSaysWeOwnClipboard(xcb_connection_t* connection)
{
    const xcb_atom_t clipboard = internAtom(connection, "CLIPBOARD");
    if (clipboard == XCB_ATOM_NONE)
        return false;
    auto owner = xcbReply(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr));
    if (!owner)
        return false;
    // Every resource a client creates carries the client's id base.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    return owner->owner != XCB_NONE && (owner->owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

} // namespace platform
