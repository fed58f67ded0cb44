#pragma once

#include "x11/QtConnection.h"

#include <cstdlib>
#include <xcb/xcb.h>

// Waits until the X server has carried out every request Qt's connection has
// sent so far (a round trip), so that what a test or benchmark reads next is
// what the program drew. Does nothing off X11.
inline void syncWithDisplay()
{
    if (xcb_connection_t* connection = platform::qtXcbConnection())
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
