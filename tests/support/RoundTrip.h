#pragma once

#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

// Waits until the X server has carried out every request Qt's connection has
// sent so far (a round trip), so that what a test or benchmark reads next is
// what the program drew. Does nothing off X11.
inline void syncWithDisplay()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection)
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
