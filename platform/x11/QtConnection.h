#pragma once

struct xcb_connection_t;

namespace platform {

// Qt's own connection to the X server, through which it shows the program's
// windows. Null where Qt does not run on X11 (Wayland, the offscreen
// platform) or before the application object exists.
xcb_connection_t* qtXcbConnection();

} // namespace platform
