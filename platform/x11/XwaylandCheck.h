#pragma once

struct xcb_connection_t;

namespace platform {

// Whether the X server on `connection` is XWayland, the X server of a Wayland
// session: it has the XWAYLAND extension (XWayland 23.1 on), or, before that,
// names its RandR outputs XWAYLAND0, XWAYLAND1, ...
bool isXwayland(xcb_connection_t* connection);

} // namespace platform
