/*
 * Learns the frame widths of an unmapped window by asking the window manager and polling for its
 * answer. The window tree supplies the root, where the window manager's presence and its support
 * for the request are checked before anything is sent. The calling thread blocks meanwhile, for
 * about half a second if no answer comes.
 */
#include "FrameExtents.h"

#include "FrameWalk.h"
#include "QtConnection.h"
#include "WindowProperties.h"

#include <QElapsedTimer>
#include <QWidget>
#include <chrono>
#include <thread>

namespace platform {

namespace {

// A window manager that follows the EWMH names a check window of its own on the
// root, and the check window names itself.
bool windowManagerRuns(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    const QList<quint32> onRoot = property32(c, root, check, XCB_ATOM_WINDOW);
    if (onRoot.isEmpty())
        return false;
    const QList<quint32> onCheck = property32(c, onRoot.first(), check, XCB_ATOM_WINDOW);
    // The check window must name itself: a property left on the root by a window manager that has
    // ended does not count.
    return !onCheck.isEmpty() && onCheck.first() == onRoot.first();
}

} // namespace

std::optional<QMargins> frameExtentsBeforeMapping(const QWidget* window)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window || !window->internalWinId())
        return QMargins();
    const xcb_window_t id = xcb_window_t(window->internalWinId());
    const std::optional<WindowFrame> tree = outermostFrame(c, id);
    if (!tree)
        return std::nullopt;
    const xcb_window_t root = tree->root;
    if (!windowManagerRuns(c, root))
        return QMargins();

    const xcb_atom_t request = internAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    // Without announced support an answer may never come, so the wait below is skipped.
    if (!property32(c, root, internAtom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM).contains(request))
        return std::nullopt;
    const xcb_atom_t extents = internAtom(c, "_NET_FRAME_EXTENTS");

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    // Sent to the root with the substructure masks, the event reaches the window manager, which
    // selects for them there.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);

    // The window manager answers by setting the property on the window.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500) {
        const QList<quint32> ltrb = property32(c, id, extents, XCB_ATOM_CARDINAL);
        // The property's order is left, right, top, bottom, but QMargins takes left, top, right,
        // bottom: 1, 2, 30, 4 becomes QMargins(1, 30, 2, 4).
        if (ltrb.size() >= 4)
            return QMargins(int(ltrb[0]), int(ltrb[2]), int(ltrb[1]), int(ltrb[3]));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

} // namespace platform
