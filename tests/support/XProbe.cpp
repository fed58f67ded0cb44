/*
 * Asks the X server about windows over a separate xcb connection, and drives the pointer through
 * xdotool. The queries are round trips: a request goes out, the reply is waited for and then freed
 * with free, and a failed reply turns into a neutral value (0, -1, false or an empty rectangle)
 * rather than an error. The drag runs the tool as a blocking child process and then spins the Qt
 * event loop until an event filter on the target has counted the expected pointer events.
 */
#include "XProbe.h"

#include <QEvent>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <xcb/xcb.h>

XProbe::XProbe()
    : m_connection(xcb_connect(nullptr, nullptr))
{
    // xcb_connect returns a connection object even when it fails, so the error has to be asked
    // for; a null test would miss it.
    if (xcb_connection_has_error(m_connection))
        throw std::runtime_error("no X display");
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

XProbe::~XProbe()
{
    xcb_disconnect(m_connection);
}

quint32 XProbe::atom(const char* name)
{
    // The 0 is only_if_exists turned off: a name the server does not know yet is created, so a
    // result of 0 means that the request failed.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const quint32 result = reply ? reply->atom : 0;
    std::free(reply);
    return result;
}

QRect XProbe::clientRect(quint32 window)
{
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    // Geometry is relative to the parent, which under a window manager is usually a frame.
    // Translating the window's own (0, 0) to the root gives the place on the screen; only the size
    // is taken from the geometry.
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
    QRect rect;
    if (geometry && at)
        rect = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(at);
    return rect;
}

quint32 XProbe::frameOf(quint32 window)
{
    // Climbs from parent to parent until the next one is the root: for client, frame, root it
    // returns the frame, and for a client directly under the root the client itself. A parent of 0
    // means the window given was the root.
    quint32 current = window;
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr);
        if (!tree)
            return current;
        const quint32 parent = tree->parent;
        std::free(tree);
        if (parent == m_root || parent == 0)
            return current;
        current = parent;
    }
}

QRect XProbe::frameRect(quint32 window)
{
    const quint32 frame = frameOf(window);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, frame), nullptr);
    QRect rect;
    // The frame is a child of the root, so its x and y are root coordinates already and mark the
    // outer corner of the border. Width and height leave the border out: 400 wide with a border of
    // 1 gives 402.
    if (geometry)
        rect = QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                     geometry->height + 2 * geometry->border_width);
    std::free(geometry);
    return rect;
}

bool XProbe::viewable(quint32 window)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
    // Viewable demands that the ancestors are mapped too; a mapped window inside an unmapped frame
    // does not count.
    const bool result = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return result;
}

int XProbe::wmState(quint32 window)
{
    const quint32 wmStateAtom = atom("WM_STATE");
    // The property's type is WM_STATE as well; with another type the server returns no value and
    // the result stays -1. The state is the first of the two 32-bit items asked for.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, wmStateAtom, wmStateAtom, 0, 2), nullptr);
    int state = -1;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        state = int(*static_cast<const quint32*>(xcb_get_property_value(reply)));
    std::free(reply);
    return state;
}

bool XProbe::windowManagerRuns()
{
    const quint32 check = atom("_NET_SUPPORTING_WM_CHECK");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool runs = reply && xcb_get_property_value_length(reply) == 4;
    std::free(reply);
    return runs;
}

void XProbe::closeThroughWindowManager(quint32 window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_CLOSE_WINDOW");
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2; // from a pager or a user's direct action
    // The message names the client window but is sent to the root with the substructure masks,
    // which is where a window manager listens for such requests.
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // Guarantees that the server has taken the message, not that the window has closed; a caller
    // still has to wait for that.
    sync();
}

void XProbe::sync()
{
    // The answer itself is of no interest. The server handles a connection's requests in order, so
    // a reply to this one means the earlier ones are done.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

int runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // False both when the program did not start and when it ran past ten seconds. The wait blocks
    // the event loop, so events the tool causes reach the widgets only once the caller spins the
    // loop.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

namespace {

// Counts the pointer events a widget receives.
class PointerEvents : public QObject {
public:
    explicit PointerEvents(QWidget* target) : m_target(target) { target->installEventFilter(this); }
    // Touches the target, so the widget must outlive this object.
    ~PointerEvents() override { m_target->removeEventFilter(this); }
    int moves = 0;
    int presses = 0;
    int releases = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove: ++moves; break;
        case QEvent::MouseButtonPress: ++presses; break;
        case QEvent::MouseButtonRelease: ++releases; break;
        default: break;
        }
        // Lets the event go on to the widget; the filter counts and swallows nothing.
        return false;
    }

private:
    QWidget* m_target;
};

QStringList at(QPoint p)
{
    return {QString::number(p.x()), QString::number(p.y())};
}

} // namespace

bool dragWithPointer(QWidget* target, QPoint from, QPoint to, const std::function<void()>& beforeRelease)
{
    PointerEvents seen(target);
    // Nudge the pointer about the start until the window sees it move.
    for (int attempt = 0; attempt < 30 && seen.moves == 0; ++attempt) {
        // The x offset switches between 0 and 1 because moving the pointer to where it already is
        // gives no motion event.
        runTool("xdotool", QStringList{"mousemove"} + at(from + QPoint(attempt % 2, 0)));
        if (QTest::qWaitFor([&] { return seen.moves > 0; }, 100))
            break;
    }
    if (seen.moves == 0)
        return false;
    runTool("xdotool", QStringList{"mousemove"} + at(from) + QStringList{"mousedown", "1"});
    if (!QTest::qWaitFor([&] { return seen.presses > 0; }, 2000))
        return false;
    // Taken after the press has arrived, so that the moves of the nudging are not mistaken for the
    // drag.
    const int movesBefore = seen.moves;
    // Goes by way of the midpoint, so from (10, 10) to (50, 30) the pointer stops at (30, 20)
    // first.
    runTool("xdotool", QStringList{"mousemove"} + at((from + to) / 2) + QStringList{"mousemove"} + at(to));
    const bool moved = QTest::qWaitFor([&] { return seen.moves > movesBefore; }, 2000);
    if (beforeRelease)
        beforeRelease();
    // Sent even when no move was seen, so that the button does not stay down for whatever runs
    // next.
    runTool("xdotool", {"mouseup", "1"});
    // A target that has been hidden may not get the release at all, so being invisible counts as
    // released.
    const bool released = QTest::qWaitFor([&] { return seen.releases > 0 || !target->isVisible(); }, 2000);
    return moved && released;
}
