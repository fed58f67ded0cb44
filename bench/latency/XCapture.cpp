/*
 * Drives a capture on an X server and times it by looking at the windows themselves. Pointer input
 * is faked through XTEST, and pump() gathers the server's Damage events into one region for each
 * window. A condition given to await() first asks whether a window has been drawn whole, then
 * reads its pixels back and compares them. The gathered damage has to be emptied before each input
 * whose effect is timed, or earlier drawing would count as the answer.
 */
#include "XCapture.h"

#include <QHash>
#include <QRegion>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

// Owns a reply that xcb allocated with malloc. A failed request gives a null one, so callers test
// it before they use the arrow. Copying is ruled out because both copies would free the same
// reply.
template <typename T>
struct Freed {
    T* p;
    explicit Freed(T* reply) : p(reply) {}
    ~Freed() { std::free(p); }
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p; }
};

// Where the capture button's middle is in the main window's client area, and
// where the main picture starts (the button bar is 65 pixels high, the
// picture's panel has a 2-pixel frame).
constexpr QPoint CaptureButton(56, 32);
constexpr QPoint MainPictureAt(2, 67);

} // namespace

struct XCapture::State {
    QString mainTitle;
    QString pickerTitle;
    QImage desktop;

    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    uint8_t damageEvent = 0;
    xcb_window_t main = 0;
    // Once found, the picker and its rectangle are kept for later captures, which therefore expect
    // the same window at the same place.
    xcb_window_t picker = 0;
    QRect pickerRect;
    QHash<xcb_window_t, QRegion> damaged; // since the last reset, in each window's own coordinates
    QHash<xcb_window_t, QString> names;
    std::function<LatencyClock::time_point()> start;

    xcb_atom_t atom(const char* name)
    {
        Freed reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QString nameOf(xcb_window_t window)
    {
        // An empty name is asked for again, because a window can be drawn before its title is set.
        auto known = names.constFind(window);
        if (known != names.constEnd() && !known->isEmpty())
            return *known;
        static const xcb_atom_t netName = atom("_NET_WM_NAME");
        static const xcb_atom_t utf8 = atom("UTF8_STRING");
        // The length counts 32-bit units, so up to 1024 bytes of title are read. A window that is
        // gone gives no reply and thus an empty name.
        Freed reply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, netName, utf8, 0, 256), nullptr));
        QString name;
        if (reply)
            name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.p)),
                                     xcb_get_property_value_length(reply.p));
        names.insert(window, name);
        return name;
    }

    // The top-level client window named `title`: a child of the root, or of
    // a window manager's frame there.
    xcb_window_t findNamed(const QString& title, xcb_window_t under, int depth = 0)
    {
        Freed tree(xcb_query_tree_reply(c, xcb_query_tree(c, under), nullptr));
        if (!tree)
            return 0;
        const xcb_window_t* children = xcb_query_tree_children(tree.p);
        for (int i = 0; i < xcb_query_tree_children_length(tree.p); ++i) {
            if (nameOf(children[i]) == title)
                return children[i];
            // Three levels are searched in all: the children of `under`, their children and
            // theirs.
            if (depth < 2)
                if (xcb_window_t found = findNamed(title, children[i], depth + 1))
                    return found;
        }
        return 0;
    }

    void watch(xcb_window_t window)
    {
        // At this level the server reports each drawn rectangle without waiting for the damage to
        // be acknowledged, so no event has to be answered.
        xcb_damage_create(c, xcb_generate_id(c), window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    }

    // The window's place on the screen.
    QRect rectOf(xcb_window_t window)
    {
        Freed geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        // A window's own x and y are relative to its parent, which may be a window manager's
        // frame, so its corner is translated to the root's coordinates.
        Freed at(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
        if (!geometry || !at)
            throw CaptureFailed("a window of the program went away");
        return QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    }

    // Handles the server's events until `done` says so; false once `limitMs`
    // have passed. New top-level windows are watched for damage at once,
    // before their program can draw into them.
    bool pump(const std::function<bool()>& done, int limitMs)
    {
        const auto deadline = LatencyClock::now() + std::chrono::milliseconds(limitMs);
        // Fake input queued by the caller leaves here at the latest.
        xcb_flush(c);
        while (!done()) {
            // A reply awaited inside `done` can pull events into xcb's own queue, where poll()
            // cannot see them. So the queue is emptied before the thread sleeps.
            xcb_generic_event_t* event = xcb_poll_for_event(c);
            if (!event) {
                if (xcb_connection_has_error(c))
                    throw CaptureFailed("the X connection broke");
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - LatencyClock::now());
                if (left.count() <= 0)
                    return false;
                pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
                poll(&fd, 1, int(left.count()) + 1);
                continue;
            }
            // The top bit only marks events sent by another client: 0x90 is handled as 0x10, a
            // CreateNotify.
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                watch(reinterpret_cast<xcb_create_notify_event_t*>(event)->window);
                xcb_flush(c);
            } else if (type == damageEvent) {
                const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                damaged[notify->drawable] += QRect(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
            }
            std::free(event);
        }
        return true;
    }

    void await(const std::function<bool()>& done, const char* what)
    {
        if (!pump(done, 10000))
            throw CaptureFailed(std::string("waited 10 s in vain for ") + what);
    }

    // Waits until no window of the program has been drawn for `quietMs`.
    void settle(int quietMs)
    {
        // Each new drawing starts the quiet time again. The count of rounds bounds this: with 150
        // ms it gives up waiting after about 7.5 s and returns all the same.
        for (int rounds = 0; rounds < 50; ++rounds) {
            damaged.clear();
            if (!pump([&] { return !damaged.isEmpty(); }, quietMs))
                return;
        }
    }

    // Every pixel of a window of that size drawn since the last reset.
    bool covered(xcb_window_t window, QSize size) const
    {
        // Damage adds up, so a window of 800 x 600 drawn as two halves of 800 x 300 counts as
        // covered. One with no damage gives an empty region and does not.
        const QRect whole(QPoint(0, 0), size);
        return damaged.value(window).intersected(whole) == QRegion(whole);
    }

    // The picker, once it shows: the window of that name, drawn whole.
    bool pickerDrawn()
    {
        if (!picker) {
            // Only windows drawn since the last reset are asked for their name, so a picker that
            // stays hidden is not taken.
            for (auto it = damaged.cbegin(); it != damaged.cend() && !picker; ++it)
                if (nameOf(it.key()) == pickerTitle)
                    picker = it.key();
            if (!picker)
                return false;
        }
        if (pickerRect.isEmpty())
            pickerRect = rectOf(picker);
        return covered(picker, pickerRect.size());
    }

    // Whether `window` shows `expected` at `at` (in the window) now.
    bool shows(xcb_window_t window, QPoint at, const QImage& expected)
    {
        return firstDifference(image(window, QRect(at, expected.size())), {0, 0}, expected).isNull();
    }

    void pointer(uint8_t type, QPoint at = {}, uint8_t button = 0)
    {
        // Only a motion carries a position, absolute on the root. A button acts wherever the last
        // motion left the pointer.
        xcb_test_fake_input(c, type, button, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? root : XCB_NONE,
                            int16_t(at.x()), int16_t(at.y()), 0);
    }

    QImage image(xcb_window_t window, const QRect& rect)
    {
        Freed reply(xcb_get_image_reply(c,
                                        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(rect.x()), int16_t(rect.y()),
                                                      uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
                                        nullptr));
        // The server refuses to read a window that is not viewable, which ends here as a missing
        // reply. The row length below rests on 4 bytes a pixel: 640 pixels make 2560 bytes.
        if (!reply || reply->depth != 24)
            throw CaptureFailed("cannot read a window of the program (a depth-24 screen is needed)");
        const QImage shown(xcb_get_image_data(reply.p), rect.width(), rect.height(), rect.width() * 4, QImage::Format_RGB32);
        // The image only points into the reply, which is freed on return.
        return shown.copy();
    }
};

XCapture::XCapture(const QString& mainTitle, const QString& pickerTitle, const QImage& desktop)
    : d(std::make_unique<State>())
{
    d->mainTitle = mainTitle;
    d->pickerTitle = pickerTitle;
    d->desktop = desktop.convertToFormat(QImage::Format_RGB32);
    d->c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(d->c))
        throw CaptureFailed("cannot open the X display");
    d->root = xcb_setup_roots_iterator(xcb_get_setup(d->c)).data->root;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(d->c, &xcb_damage_id);
    const xcb_query_extension_reply_t* test = xcb_get_extension_data(d->c, &xcb_test_id);
    if (!damage || !damage->present || !test || !test->present)
        throw CaptureFailed("the X server lacks the Damage or XTEST extension");
    // The server assigns extension events their numbers at run time, so the code is its base plus
    // the event's offset.
    d->damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
    // The Damage extension wants its version agreed before any other request. The answer itself is
    // not used.
    std::free(xcb_damage_query_version_reply(d->c, xcb_damage_query_version(d->c, 1, 1), nullptr));

    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Makes the server report new children of the root, on which pump() starts to watch them.
    // Asked for before the search below, so a window made in between is not missed.
    xcb_change_window_attributes(d->c, d->root, XCB_CW_EVENT_MASK, &events);
    d->main = d->findNamed(mainTitle, d->root);
    if (!d->main)
        throw CaptureFailed("the main window is not on the screen");
    d->watch(d->main);
    // A picker that exists already will cause no creation event, so it is watched from here.
    if ((d->picker = d->findNamed(pickerTitle, d->root)))
        d->watch(d->picker);
    xcb_flush(d->c);
}

XCapture::~XCapture()
{
    xcb_disconnect(d->c);
}

void XCapture::startBy(std::function<LatencyClock::time_point()> start)
{
    d->start = std::move(start);
}

// Takes both times in this process, at the moment the condition is found true, so reading back and
// comparing the pixels is part of them.
CaptureTimes XCapture::capture(const QRect& cut)
{
    CaptureTimes times;
    const QRect mainRect = d->rectOf(d->main);
    d->pointer(XCB_MOTION_NOTIFY, mainRect.topLeft() + CaptureButton);
    d->settle(150); // the button's hover look drawn, nothing else going on

    // The first moment the picker is drawn whole and shows the frozen screen
    // (the desktop, at the main picture's place): Qt could draw a window
    // before its picture.
    const QPoint picture = mainRect.topLeft() + MainPictureAt;
    const QImage frozenThere = d->desktop.copy(QRect(picture, cut.size()));
    // Leaves no damage from before the press to count for the picker.
    d->damaged.clear();
    LatencyClock::time_point pressed;
    if (d->start) {
        pressed = d->start();
    } else {
        pressed = LatencyClock::now();
        d->pointer(XCB_BUTTON_PRESS, {}, 1);
        d->pointer(XCB_BUTTON_RELEASE, {}, 1);
    }
    // The damage test comes first and spares a read of the pixels on each event. The subtraction
    // turns a place on the screen into one in the picker: 102,117 becomes 102,97 for a picker at
    // 0,20.
    d->await([&] { return d->pickerDrawn() && d->shows(d->picker, picture - d->pickerRect.topLeft(), frozenThere); },
             "the picker showing the frozen screen");
    times.pressToPicker = millisecondsBetween(pressed, LatencyClock::now());

    const QRect pickerRect = d->pickerRect;
    // The whole picker is checked only now that its time is taken, so this larger read costs the
    // measurement nothing.
    const QImage frozen = d->image(d->picker, QRect(QPoint(0, 0), pickerRect.size()));
    const QString wrongPicker = firstDifference(frozen, {0, 0}, d->desktop.copy(pickerRect), PickerInstruction);
    if (!wrongPicker.isNull())
        throw CaptureFailed("the picker does not show the desktop one to one: " + wrongPicker.toStdString());

    // The band dragged and drawn, then the release alone is timed.
    const QPoint origin = pickerRect.topLeft();
    // The cut is in the picker's own coordinates, so the picker's corner is added for the screen.
    d->pointer(XCB_MOTION_NOTIFY, origin + cut.topLeft());
    d->pointer(XCB_BUTTON_PRESS, {}, 1);
    d->pointer(XCB_MOTION_NOTIFY, origin + cut.center());
    d->pointer(XCB_MOTION_NOTIFY, origin + cut.topLeft() + QPoint(cut.width(), cut.height()));
    // Drawing of the band has to be over before the release, or it would run into the second time.
    d->settle(50);

    // Taken from what the picker showed, so the main window is held to the very pixels the cut was
    // made from.
    const QImage cutPixels = frozen.copy(cut);
    d->damaged.clear();
    const auto released = LatencyClock::now();
    d->pointer(XCB_BUTTON_RELEASE, {}, 1);
    // The main window must be drawn anew over its whole area after the release; matching pixels
    // alone are not enough.
    d->await([&] { return d->covered(d->main, mainRect.size()) && d->shows(d->main, MainPictureAt, cutPixels); },
             "the main window showing the cut");
    times.releaseToWindow = millisecondsBetween(released, LatencyClock::now());
    return times;
}
