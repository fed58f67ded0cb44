#pragma once

struct xcb_connection_t;

namespace platform {

// Whether the X server names a window of `connection` as the owner of the
// CLIPBOARD selection. Qt only warns when its claim fails (a claim whose time
// is older than the selection's last change has no effect) and keeps
// reporting that it owns the clipboard, so the server is asked instead.
bool serverSaysWeOwnClipboard(xcb_connection_t* connection);

} // namespace platform
