#pragma once

#include <QList>
#include <xcb/xcb.h>

namespace platform {

// The atom of `name`, made if the server has none yet; XCB_ATOM_NONE when the
// server does not answer.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name);

// The 32-bit values of a window's property of type `type`; none when it is not
// set, is of another type or format, or the window is gone.
QList<quint32> property32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type);

} // namespace platform
