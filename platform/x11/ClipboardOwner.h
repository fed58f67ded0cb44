#pragma once

#include <xcb/xcb.h>

namespace platform {

// Whether the X server names a window of `connection` as the owner of the
// CLIPBOARD selection. Qt only warns when its claim fails (a claim whose time
// is older than the selection's last change has no effect) and keeps
// reporting that it owns the clipboard, so the server is asked instead.
bool serverSaysWeOwnClipboard(xcb_connection_t* connection);

// The window that owns the CLIPBOARD selection; XCB_NONE when nobody does.
xcb_window_t clipboardOwner(xcb_connection_t* connection);

// Whether a clipboard manager runs: it owns the CLIPBOARD_MANAGER selection
// and takes the clipboard's contents over from a program that ends (Qt hands
// them to it as the program ends).
bool clipboardManagerRuns(xcb_connection_t* connection);

} // namespace platform
