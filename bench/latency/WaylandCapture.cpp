/*
 * Drives a capture under sway and times it by the stamps the compositor puts on its frames.
 * Pointer events go out over a VNC connection, while pump() reads the Wayland display and sway's
 * IPC socket. Their handlers fill two stores in State: copies of the watched region, and the times
 * at which titled windows mapped. The conditions given to await() search these stores between
 * rounds of messages. The constructor has to bind the screen copy and subscribe to window events
 * before a capture can run.
 */
#include "WaylandCapture.h"

#include "wlr-screencopy-unstable-v1-client-protocol.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

// Where the capture button's middle is in the main window, and where the main
// picture starts (below the 65-pixel button bar, inside a 2-pixel frame).
constexpr QPoint CaptureButton(56, 32);
constexpr QPoint MainPictureAt(2, 67);

int connectTo(const QByteArray& path, const char* what)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An unset environment variable arrives here as an empty path. The path must be shorter than
    // sun_path, so that a zero byte of the cleared struct still ends it.
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        throw CaptureFailed(std::string("no socket for ") + what);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw CaptureFailed(std::string("cannot reach ") + what);
    return fd;
}

// One read() on a stream may bring fewer bytes than asked for, so this goes on until `size` is
// met. End of stream and errors both throw; a size of 0 returns at once.
void readAll(int fd, void* into, size_t size)
{
    auto* at = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = ::read(fd, at, size);
        if (got <= 0)
            throw CaptureFailed("a socket closed");
        at += got;
        size -= size_t(got);
    }
}

// Makes a single write() and takes a short one for a failure, so it suits the small messages sent
// here and not bulk data.
void writeAll(int fd, const void* from, size_t size)
{
    if (::write(fd, from, size) != ssize_t(size))
        throw CaptureFailed("a socket closed");
}

// wayvnc's virtual pointer, through the few RFB messages a pointer needs.
class VncPointer {
public:
    // Goes through the RFB 3.8 handshake in its fixed order: version, security type, result, then
    // the desktop's description. Each read must take exactly the bytes of its step, or the rest
    // would be taken for the next answer.
    VncPointer()
        : m_fd(connectTo(qgetenv("WAYVNC_SOCKET"), "wayvnc ($WAYVNC_SOCKET)"))
    {
        char version[12];
        readAll(m_fd, version, sizeof version);
        writeAll(m_fd, "RFB 003.008\n", 12);
        uint8_t count = 0;
        readAll(m_fd, &count, 1);
        std::vector<uint8_t> types(count);
        readAll(m_fd, types.data(), count);
        // Security type 1 is RFB's "None", the one kind of connection this client can make.
        if (std::find(types.begin(), types.end(), 1) == types.end())
            throw CaptureFailed("wayvnc wants a password");
        writeAll(m_fd, "\x01", 1);
        uint32_t result = 1;
        // RFB numbers are big endian, but the bytes need no swapping here: only zero means
        // success, and zero reads the same in both orders.
        readAll(m_fd, &result, 4);
        if (result != 0)
            throw CaptureFailed("wayvnc refused the connection");
        writeAll(m_fd, "\x01", 1); // share the desktop
        uint8_t init[24];
        readAll(m_fd, init, sizeof init);
        // The last four of the 24 bytes give the length of the desktop's name, highest byte first:
        // 0, 0, 1, 4 means 260 bytes. The name is read only to take it off the socket.
        const uint32_t nameLength = uint32_t(init[20]) << 24 | uint32_t(init[21]) << 16 | uint32_t(init[22]) << 8 | init[23];
        std::vector<char> name(nameLength);
        readAll(m_fd, name.data(), nameLength);
    }
    ~VncPointer() { close(m_fd); }

    // Moves the pointer to `at` (the output's pixels) with the left button
    // held or not.
    void send(QPoint at, bool held)
    {
        // Message type 5 is a pointer event: a button mask whose lowest bit is the left button,
        // then x and y with the high byte first. An x of 700 goes out as 2, 188.
        const uint8_t event[6] = {5, uint8_t(held ? 1 : 0), uint8_t(at.x() >> 8), uint8_t(at.x()), uint8_t(at.y() >> 8),
                                  uint8_t(at.y())};
        writeAll(m_fd, event, sizeof event);
    }

private:
    int m_fd;
};

// sway's IPC socket: the window tree, and the messages about windows.
class SwayIpc {
public:
    static constexpr uint32_t Subscribe = 2;
    static constexpr uint32_t GetTree = 4;
    // The high bit marks an event, which sway sends unasked, as opposed to the reply to a request.
    static constexpr uint32_t WindowEvent = 0x80000003;

    SwayIpc()
        : m_fd(connectTo(qgetenv("SWAYSOCK"), "sway's IPC ($SWAYSOCK)"))
    {
    }
    ~SwayIpc() { close(m_fd); }
    int fd() const { return m_fd; }

    void send(uint32_t type, const QByteArray& payload)
    {
        // The length and the type follow the magic in the machine's own byte order, so they are
        // copied as they lie in memory. The 10-byte payload ["window"] makes a message of 6 + 8 +
        // 10 = 24 bytes.
        QByteArray message("i3-ipc");
        const uint32_t header[2] = {uint32_t(payload.size()), type};
        message.append(reinterpret_cast<const char*>(header), sizeof header);
        message.append(payload);
        writeAll(m_fd, message.constData(), size_t(message.size()));
    }

    // One message, once one is there to read.
    std::pair<uint32_t, QJsonDocument> receive()
    {
        char magic[6];
        uint32_t header[2];
        readAll(m_fd, magic, sizeof magic);
        readAll(m_fd, header, sizeof header);
        QByteArray payload(qsizetype(header[0]), Qt::Uninitialized);
        readAll(m_fd, payload.data(), header[0]);
        return {header[1], QJsonDocument::fromJson(payload)};
    }

private:
    int m_fd;
};

// The rectangle of the window named `title` in sway's tree, empty if none.
QRect windowRect(const QJsonObject& node, const QString& title)
{
    // In sway's tree only windows have a pid, so a workspace or an output that happens to have the
    // same name is passed over.
    if (node.value(QStringLiteral("name")).toString() == title && node.contains(QStringLiteral("pid"))) {
        const QJsonObject r = node.value(QStringLiteral("rect")).toObject();
        return QRect(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
                     r.value(QStringLiteral("width")).toInt(), r.value(QStringLiteral("height")).toInt());
    }
    // Tiled and floating children are in separate lists. The search goes depth first, and a match
    // with an empty rectangle counts as none.
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
            if (const QRect found = windowRect(child.toObject(), title); !found.isEmpty())
                return found;
    return {};
}

// A frame of the watched part of the output: when the compositor showed it,
// and its pixels.
struct ShownFrame {
    LatencyClock::time_point when;
    QImage pixels;
};

} // namespace

struct WaylandCapture::State {
    QString mainTitle;
    QString pickerTitle;
    QImage desktop;
    // Both sockets are connected while State is being built, so a missing one throws before the
    // Wayland display is opened.
    VncPointer pointer;
    SwayIpc ipc;
    std::function<LatencyClock::time_point()> start;

    wl_display* display = nullptr;
    zwlr_screencopy_manager_v1* manager = nullptr;
    wl_shm* shm = nullptr;
    wl_output* output = nullptr;

    // The part of the output watched, and the frame asked for over it.
    QRect region;
    // The one request under way. It is null only until the first watch(), as shown() asks again
    // after each frame.
    zwlr_screencopy_frame_v1* request = nullptr;
    wl_buffer* buffer = nullptr;
    // Memory shared with the compositor, `bytes` long. The next copy overwrites it, so nothing may
    // keep pointing into it.
    uchar* pixels = nullptr;
    size_t bytes = 0;
    QSize size;
    uint32_t stride = 0;
    uint32_t format = 0;
    // In the order they came, each with its own copy of the pixels.
    std::deque<ShownFrame> frames;
    // When sway said each window mapped, by its id and by its title.
    QHash<qint64, LatencyClock::time_point> mapAt;
    QHash<QString, LatencyClock::time_point> mapped;

    static State* of(void* data) { return static_cast<State*>(data); }

    // Runs within the constructor's roundtrip, once for each global on offer. Of several outputs
    // only the first is kept, and the screen is watched there.
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
    {
        State* s = of(data);
        // Version 3 brings the buffer_done event, on which the copy is started.
        if (!std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name))
            s->manager = static_cast<zwlr_screencopy_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, std::min(version, 3u)));
        else if (!std::strcmp(interface, wl_shm_interface.name))
            s->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        else if (!std::strcmp(interface, wl_output_interface.name) && !s->output)
            s->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    }

    static constexpr wl_registry_listener registryListener = {global, [](void*, wl_registry*, uint32_t) {}};

    static const zwlr_screencopy_frame_v1_listener frameListener;
    // Set by the listener and never reset, so after one failed copy each further round of pump()
    // throws.
    bool failedFrame = false;

    // Makes the buffer for the copy, or keeps the present one while layout, size and stride stay
    // the same. A 640 x 480 region with a stride of 2560 takes 2560 * 480 = 1228800 bytes.
    void describe(uint32_t newFormat, QSize newSize, uint32_t newStride)
    {
        if (buffer && newFormat == format && newSize == size && newStride == stride)
            return;
        dropBuffer();
        format = newFormat;
        size = newSize;
        stride = newStride;
        bytes = size_t(stride) * size_t(size.height());
        const int fd = memfd_create("capture-latency", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(bytes)) != 0)
            throw CaptureFailed("no memory for the screen copy");
        pixels = static_cast<uchar*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(bytes));
        buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), int32_t(stride), format);
        // The buffer keeps the pool's memory alive without the pool object. The descriptor can go
        // as well: the mapping outlives it, and libwayland has duplicated it for the request.
        wl_shm_pool_destroy(pool);
        close(fd);
    }

    // Unmapping needs the old value of `bytes`, so describe() calls this before it sets the new
    // one. The nulled pointers let a second call do nothing.
    void dropBuffer()
    {
        if (buffer)
            wl_buffer_destroy(buffer);
        if (pixels)
            munmap(pixels, bytes);
        buffer = nullptr;
        pixels = nullptr;
    }

    void copyWhenDamaged(zwlr_screencopy_frame_v1* frame)
    {
        // Both layouts hold blue, green and red in the same bytes and differ in the fourth alone,
        // which Format_RGB32 ignores.
        if (format != WL_SHM_FORMAT_XRGB8888 && format != WL_SHM_FORMAT_ARGB8888)
            throw CaptureFailed("the compositor copies in a layout this program does not read");
        // The compositor holds this copy back until the region changes, so a still screen brings
        // no frames.
        zwlr_screencopy_frame_v1_copy_with_damage(frame, buffer);
    }

    // Asks for the next frame that changes the watched part of the output.
    void watchNext()
    {
        // The 0 leaves the cursor out of the copies, so the pointer cannot spoil a comparison of
        // pixels.
        request = zwlr_screencopy_manager_v1_capture_output_region(manager, 0, output, region.x(), region.y(),
                                                                    region.width(), region.height());
        zwlr_screencopy_frame_v1_add_listener(request, &frameListener, this);
    }

    void shown(LatencyClock::time_point when)
    {
        const QImage image(pixels, size.width(), size.height(), qsizetype(stride), QImage::Format_RGB32);
        // The image only wraps the shared buffer, which the request made by watchNext() writes
        // again, so the frame needs a deep copy.
        frames.push_back({when, image.copy()});
        zwlr_screencopy_frame_v1_destroy(request);
        watchNext();
    }

    void watch(const QRect& part)
    {
        // A second capture with the window in the same place and a cut of the same size goes on
        // with the pending request.
        if (part == region && request)
            return;
        if (request)
            zwlr_screencopy_frame_v1_destroy(request);
        region = part;
        // Frames of the former region show another place and must not be compared with the new
        // one's pixels.
        frames.clear();
        watchNext();
    }

    void ipcMessage()
    {
        // The reply to the subscription also comes in here and is dropped for its type.
        const auto [type, message] = ipc.receive();
        if (type != SwayIpc::WindowEvent)
            return;
        // A window maps ("new") before it has a title, which follows ("title").
        const QJsonObject event = message.object();
        const QString change = event.value(QStringLiteral("change")).toString();
        const QJsonObject container = event.value(QStringLiteral("container")).toObject();
        const qint64 id = container.value(QStringLiteral("id")).toInteger();
        if (change == QLatin1String("new"))
            mapAt.insert(id, LatencyClock::now());
        // A picker that maps at 100 ms without a name and gets its title at 103 ms is entered
        // under that title with 100 ms. A window already open before the subscription has no entry
        // in mapAt, so its title changes are passed over.
        const QString name = container.value(QStringLiteral("name")).toString();
        if ((change == QLatin1String("new") || change == QLatin1String("title")) && mapAt.contains(id) && !name.isEmpty())
            mapped.insert(name, mapAt.value(id));
    }

    // Handles the compositor's and sway's messages until `done` says so;
    // false once `limitMs` have passed.
    bool pump(const std::function<bool()>& done, int limitMs)
    {
        const auto deadline = LatencyClock::now() + std::chrono::milliseconds(limitMs);
        while (!done()) {
            // libwayland refuses to prepare a read while events are still queued, so those are
            // dispatched first. Once prepared, the read must be either done or cancelled on each
            // path out of the round.
            while (wl_display_prepare_read(display) != 0)
                wl_display_dispatch_pending(display);
            // Requests made by the handlers or by the caller are only buffered until now. Without
            // the flush the compositor would not see them, and the poll would wait for an answer
            // to nothing.
            wl_display_flush(display);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - LatencyClock::now());
            if (left.count() <= 0) {
                wl_display_cancel_read(display);
                return false;
            }
            pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {ipc.fd(), POLLIN, 0}};
            // The cast above cut off part of a millisecond: with 5.7 ms left this waits 6, not 5,
            // and so does not wake just short of the deadline.
            poll(fds, 2, int(left.count()) + 1);
            if (fds[0].revents & POLLIN) {
                if (wl_display_read_events(display) < 0)
                    throw CaptureFailed("the compositor closed the connection");
            } else {
                wl_display_cancel_read(display);
            }
            if (wl_display_dispatch_pending(display) < 0)
                throw CaptureFailed("the compositor closed the connection");
            if (failedFrame)
                throw CaptureFailed("the compositor failed a screen copy");
            // One message a round is enough, since poll() returns at once while more are waiting.
            if (fds[1].revents & POLLIN)
                ipcMessage();
        }
        return true;
    }

    void await(const std::function<bool()>& done, const char* what)
    {
        if (!pump(done, 10000))
            throw CaptureFailed(std::string("waited 10 s in vain for ") + what);
    }

    // Asks sway afresh each time. Window events that arrive ahead of the reply are read and
    // dropped, so this must not be called while a window's mapping is awaited.
    QRect mainWindow()
    {
        ipc.send(SwayIpc::GetTree, {});
        for (;;) {
            const auto [type, message] = ipc.receive();
            if (type == SwayIpc::GetTree)
                return windowRect(message.object(), mainTitle);
        }
    }

    // The first frame shown after `after` that `wanted` accepts.
    std::optional<ShownFrame> firstShown(LatencyClock::time_point after, const std::function<bool(const QImage&)>& wanted) const
    {
        // Each call searches from the oldest frame, so it does not matter whether a frame or the
        // message about its window was handled first.
        for (const ShownFrame& frame : frames)
            if (frame.when > after && wanted(frame.pixels))
                return frame;
        return std::nullopt;
    }
};

// The entries stand in the protocol's order of events. Those without a use are empty functions and
// not null, because libwayland aborts when an event meets a null entry.
const zwlr_screencopy_frame_v1_listener WaylandCapture::State::frameListener = {
    // buffer
    [](void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width, uint32_t height, uint32_t stride) {
        of(data)->describe(format, QSize(int(width), int(height)), stride);
    },
    [](void*, zwlr_screencopy_frame_v1*, uint32_t) {},
    // ready
    [](void* data, zwlr_screencopy_frame_v1*, uint32_t secondsHigh, uint32_t secondsLow, uint32_t nanoseconds) {
        // The seconds come in two 32-bit halves: a high half of 1 and a low one of 5 make
        // 4294967301 s. The sum is used as a LatencyClock time, so it can be set against the
        // moments taken in this process.
        const auto since = std::chrono::seconds((uint64_t(secondsHigh) << 32) | secondsLow) + std::chrono::nanoseconds(nanoseconds);
        of(data)->shown(LatencyClock::time_point(std::chrono::duration_cast<LatencyClock::duration>(since)));
    },
    // failed
    [](void* data, zwlr_screencopy_frame_v1*) { of(data)->failedFrame = true; },
    [](void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {},
    [](void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {},
    // buffer_done
    [](void* data, zwlr_screencopy_frame_v1* frame) { of(data)->copyWhenDamaged(frame); },
};

WaylandCapture::WaylandCapture(const QString& mainTitle, const QString& pickerTitle, const QImage& desktop)
    : d(std::make_unique<State>())
{
    d->mainTitle = mainTitle;
    d->pickerTitle = pickerTitle;
    d->desktop = desktop.convertToFormat(QImage::Format_RGB32);
    d->display = wl_display_connect(nullptr);
    if (!d->display)
        throw CaptureFailed("cannot reach the compositor ($WAYLAND_DISPLAY)");
    wl_registry* registry = wl_display_get_registry(d->display);
    wl_registry_add_listener(registry, &State::registryListener, d.get());
    // Blocks until the server has announced its globals and global() has bound them; the check
    // below relies on it.
    wl_display_roundtrip(d->display);
    wl_registry_destroy(registry);
    if (!d->manager || !d->shm || !d->output)
        throw CaptureFailed("the compositor offers no screen copy");
    d->ipc.send(SwayIpc::Subscribe, QByteArrayLiteral("[\"window\"]"));
}

WaylandCapture::~WaylandCapture()
{
    // The request and the buffer belong to the display connection, so they go before it is closed.
    if (d->request)
        zwlr_screencopy_frame_v1_destroy(d->request);
    d->dropBuffer();
    wl_display_disconnect(d->display);
}

void WaylandCapture::startBy(std::function<LatencyClock::time_point()> start)
{
    // An empty function brings back the click on the button.
    d->start = std::move(start);
}

// Watches one region, the main picture's place at the cut's size, for both halves of the capture:
// the picker shows the desktop there, the main window the cut. The desktop's pixels must differ
// between the two places, or a frame of the picker would pass for the main window.
CaptureTimes WaylandCapture::capture(const QRect& cut)
{
    CaptureTimes times;
    const QRect mainRect = d->mainWindow();
    if (mainRect.isEmpty())
        throw CaptureFailed("the main window is not on the screen");
    // The main picture's place: the first frame that shows the cut there
    // shows the main window with its new picture.
    const QRect picture(mainRect.topLeft() + MainPictureAt, cut.size());
    // With the window at 100,50 and a cut of 640 x 480 this is the 640 x 480 rectangle at 102,117.
    d->watch(picture);
    d->pointer.send(mainRect.topLeft() + CaptureButton, false);
    d->pump([] { return false; }, 300); // the button's hover look shown, nothing else going on

    // The map time and the frames of an earlier capture could meet the condition below at once, so
    // they go before the press.
    d->mapped.clear();
    d->frames.clear();
    LatencyClock::time_point pressed;
    if (d->start) {
        pressed = d->start();
    } else {
        // Taken before the events are written, so their way to the compositor is part of the time.
        pressed = LatencyClock::now();
        d->pointer.send(mainRect.topLeft() + CaptureButton, true);
        d->pointer.send(mainRect.topLeft() + CaptureButton, false);
    }
    // Once the picker has mapped, nothing else can show there: the first
    // frame with the desktop's pixels is the picker showing the frozen screen.
    const QImage frozen = d->desktop.copy(picture);
    std::optional<ShownFrame> picker;
    // No frame is looked at until the picker's title has a map time. Before that, the bare desktop
    // would look the same as the picker.
    d->await([&] {
        const auto map = d->mapped.constFind(d->pickerTitle);
        return map != d->mapped.constEnd()
            && (picker = d->firstShown(*map, [&](const QImage& shown) { return firstDifference(shown, {0, 0}, frozen).isNull(); }));
    }, "the picker showing the frozen screen");
    // The frame's own stamp is used, so the time spent comparing pixels is not counted.
    times.pressToPicker = millisecondsBetween(pressed, picker->when);

    // The band dragged and drawn, then the release alone is timed.
    const QPoint end = cut.topLeft() + QPoint(cut.width(), cut.height());
    // The cut's coordinates are sent as the output's, which holds for a picker whose corner is at
    // 0,0. `end` lies one past the last pixel: a cut 100 wide from x = 10 ends at 110, where
    // QRect::right() would say 109.
    d->pointer.send(cut.topLeft(), false);
    d->pointer.send(cut.topLeft(), true);
    d->pointer.send(cut.center(), true);
    d->pointer.send(end, true);
    d->pump([] { return false; }, 150);

    const QImage expected = d->desktop.copy(cut);
    const auto released = LatencyClock::now();
    d->pointer.send(end, false);
    std::optional<ShownFrame> window;
    // Frames from before the release are still in the list; firstShown() leaves them out by their
    // time.
    d->await([&] {
        return bool(window = d->firstShown(released, [&](const QImage& shown) { return firstDifference(shown, {0, 0}, expected).isNull(); }));
    }, "the main window with the cut");
    times.releaseToWindow = millisecondsBetween(released, window->when);
    // The watched region was worked out from the window's place before the press, so the result
    // counts only if the window is there again.
    if (d->mainWindow() != mainRect)
        throw CaptureFailed("the main window came back at another place");
    return times;
}
