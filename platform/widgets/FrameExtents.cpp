/*
 * Asks an X11 window manager how wide a frame it will put around a window that is not mapped yet.
 * The answer has three forms: margins in device pixels, zero margins where no X11 connection,
 * native window or running window manager is found, and no value where the window manager cannot
 * tell or does not answer in time. Each step is a blocking round trip to the X server.
 */
#include "FrameExtents.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <xcb/xcb.h>

namespace platform {

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // Passing 0 for only_if_exists creates a name that the server does not know yet. The reply
    // belongs to the caller, so it is freed here.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// The 32-bit values of a property, or none when it is not set.
QList<quint32> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    QList<quint32> values;
    xcb_generic_error_t* error = nullptr;
    // A failed request gives a null reply and so an empty list. The length 1024 counts 32-bit
    // units, so longer values are cut there.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), &error);
    std::free(error);
    // An unset property has format 0, and one of another type arrives without value bytes: both
    // end as an empty list.
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            values.append(data[i]);
    }
    std::free(reply);
    return values;
}

// A window manager that follows the EWMH names a check window of its own on the
// root, and the check window names itself.
bool windowManagerRuns(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const QList<quint32> onRoot = property(c, root, check, XCB_ATOM_WINDOW);
    if (onRoot.isEmpty())
        return false;
    // The id on the root can outlive the window manager that wrote it, so the window it names must
    // still exist and name itself.
    const QList<quint32> onCheck = property(c, onRoot.first(), check, XCB_ATOM_WINDOW);
    return !onCheck.isEmpty() && onCheck.first() == onRoot.first();
}

} // namespace

std::optional<QMargins> frameExtentsBeforeMapping(const QWidget* window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !window || !window->internalWinId())
        return QMargins();
    const xcb_window_t id = xcb_window_t(window->internalWinId());
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
    if (!tree)
        return std::nullopt;
    const xcb_window_t root = tree->root;
    std::free(tree);
    if (!windowManagerRuns(c, root))
        return QMargins();

    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    // Without this test, a window manager that ignores the request would cost the full wait below.
    if (!property(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM).contains(request))
        return std::nullopt;
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);

    // The window manager answers by setting the property on the window.
    QElapsedTimer clock;
    clock.start();
    // Holds the calling thread for about half a second at most, with no Qt events handled
    // meanwhile.
    while (clock.elapsed() < 500) {
        const QList<quint32> ltrb = property(c, id, extents, XCB_ATOM_CARDINAL);
        // The property lists left, right, top, bottom, while QMargins takes left, top, right,
        // bottom: 1, 2, 37, 4 becomes QMargins(1, 37, 2, 4).
        if (ltrb.size() >= 4)
            return QMargins(int(ltrb[0]), int(ltrb[2]), int(ltrb[1]), int(ltrb[3]));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

} // namespace platform
