/*
 * Makes small blocking requests to the X server, each waiting for its reply and turning a failed
 * one into an empty result, so callers check for XCB_ATOM_NONE or an empty list.
 */
#include "WindowProperties.h"

#include "XcbReply.h"

#include <cstring>

namespace platform {

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    auto reply = xcbReply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QList<quint32> property32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    QList<quint32> values;
    xcb_generic_error_t* error = nullptr;
    // The length counts 32-bit units, so at most 1024 values are read; the value length below is
    // in bytes, and 12 bytes give 3 values.
    auto reply = xcbReply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), &error));
    xcbReply(error);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
        for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
            values.append(data[i]);
    }
    return values;
}

} // namespace platform
