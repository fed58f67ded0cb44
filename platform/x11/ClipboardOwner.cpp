/*
 * Asks the X server for a selection's owner by atom, one query per call with nothing cached. An
 * atom or reply that cannot be had counts as no owner.
 */
#include "ClipboardOwner.h"

#include "WindowProperties.h"
#include "XcbReply.h"

namespace platform {

namespace {

xcb_window_t selectionOwner(xcb_connection_t* connection, const char* selection)
{
    const xcb_atom_t atom = internAtom(connection, selection);
    if (atom == XCB_ATOM_NONE)
        return XCB_NONE;
    auto owner = xcbReply(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom), nullptr));
    return owner ? owner->owner : xcb_window_t(XCB_NONE);
}

} // namespace

bool serverSaysWeOwnClipboard(xcb_connection_t* connection)
{
    const xcb_window_t owner = clipboardOwner(connection);
    // Every resource a client creates carries the client's id base.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Clearing the mask bits leaves the client's base: with base 0x2400000 and mask 0x1fffff,
    // window 0x2400007 gives 0x2400000 and matches.
    return owner != XCB_NONE && (owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

xcb_window_t clipboardOwner(xcb_connection_t* connection)
{
    return selectionOwner(connection, "CLIPBOARD");
}

bool clipboardManagerRuns(xcb_connection_t* connection)
{
    return selectionOwner(connection, "CLIPBOARD_MANAGER") != XCB_NONE;
}

} // namespace platform
