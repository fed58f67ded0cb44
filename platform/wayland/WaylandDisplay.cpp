/*
 * Keeps a private connection to the compositor and a current record of its outputs. The
 * constructor connects and makes two round trips; from then on the registry and output listeners
 * change the record, but only while events are being dispatched. Waiting goes through
 * dispatchUntil, which roundtrip wraps around a sync callback and which callers can also use with
 * a condition of their own. Each Output lives on the heap because its listeners hold its address,
 * which must not move when m_outputs grows.
 */
#include "WaylandDisplay.h"

#include "Texts.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <wayland-client.h>

namespace platform {

namespace {

using namespace std::chrono_literals;

// How long the compositor may take to answer a question about its outputs.
constexpr auto answerLimit = 5s;

// The listeners are registered with the Output itself as their data, so this cast must match the
// pointer given to the add_listener calls.
WaylandDisplay::Output* outputOf(void* data)
{
    return static_cast<WaylandDisplay::Output*>(data);
}

const wl_output_listener outputListener = {
    // geometry
    [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*, int32_t transform) {
        // Once an xdg-output exists, its logical position is the one to keep; a later geometry
        // event must not overwrite it.
        if (!outputOf(data)->xdgOutput)
            outputOf(data)->position = QPoint(x, y);
        outputOf(data)->transform = transform;
    },
    // mode
    [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        // A compositor may list modes that are not in use, so those without the current flag are
        // passed over.
        if (flags & WL_OUTPUT_MODE_CURRENT)
            outputOf(data)->mode = QSize(width, height);
    },
    // done
    [](void*, wl_output*) {},
    // scale
    [](void* data, wl_output*, int32_t factor) { outputOf(data)->scale = qMax(1, factor); },
    // name (version 4)
    [](void* data, wl_output*, const char* name) {
        // Fills in a name only while there is none, whereas the xdg-output name always overwrites,
        // so the latter wins in whichever order the two arrive.
        if (outputOf(data)->name.isEmpty())
            outputOf(data)->name = QString::fromUtf8(name);
    },
    // description (version 4)
    [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener xdgOutputListener = {
    // logical_position
    [](void* data, zxdg_output_v1*, int32_t x, int32_t y) { outputOf(data)->position = QPoint(x, y); },
    // logical_size
    [](void* data, zxdg_output_v1*, int32_t width, int32_t height) { outputOf(data)->logicalSize = QSize(width, height); },
    // done
    [](void*, zxdg_output_v1*) {},
    // name (version 2): the one Qt gives its screens
    [](void* data, zxdg_output_v1*, const char* name) { outputOf(data)->name = QString::fromUtf8(name); },
    // description (version 2)
    [](void*, zxdg_output_v1*, const char*) {},
};

const wl_registry_listener registryListener = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        static_cast<WaylandDisplay*>(data)->onGlobal(registry, name, interface, version);
    },
    [](void* data, wl_registry*, uint32_t name) { static_cast<WaylandDisplay*>(data)->onGlobalRemove(name); },
};

bool turnedSideways(int32_t transform)
{
    return transform % 2 == 1; // 90 and 270, flipped or not
}

} // namespace

// Turns the raw protocol values into the picture's size and place as the user sees them. A
// 1920x1080 mode with transform 1 gives 1080x1920 pixels; without an xdg-output size and at scale
// 2, the logical size is then 540x960.
OutputInfo WaylandDisplay::Output::info() const
{
    OutputInfo result;
    result.name = name;
    result.pixels = turnedSideways(transform) ? mode.transposed() : mode;
    // The scale was held to at least 1 on arrival, so this division never meets a zero.
    const QSize logical = logicalSize.isEmpty() ? result.pixels / scale : logicalSize;
    result.logical = QRect(position, logical);
    return result;
}

WaylandDisplay::WaylandDisplay(const char* socket)
{
    m_display = wl_display_connect(socket);
    if (!m_display) {
        // Read errno first, before another call can change it.
        const QString detail = QString::fromLocal8Bit(std::strerror(errno));
        throw PlatformError(texts::cannotReachCompositor(
            QStringLiteral("wl_display_connect %1: %2")
                .arg(QString::fromLocal8Bit(socket ? socket : qgetenv("WAYLAND_DISPLAY").constData()), detail)));
    }
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &registryListener, this);
    // A destructor does not run for an object whose constructor threw, so the connection has to be
    // closed here before the error goes on. The second trip is needed because the outputs are
    // bound only while the first is being handled, and their own events follow that.
    try {
        roundtrip(); // the globals
        roundtrip(); // what the outputs tell of themselves
    } catch (...) {
        disconnect();
        throw;
    }
}

WaylandDisplay::~WaylandDisplay()
{
    disconnect();
}

// Objects made from the connection are destroyed before the connection itself, and each xdg-output
// before the output it describes. The null checks cover globals that were not announced, and
// clearing m_display makes a second call do nothing.
void WaylandDisplay::disconnect()
{
    if (!m_display)
        return;
    for (const auto& output : m_outputs) {
        if (output->xdgOutput)
            zxdg_output_v1_destroy(output->xdgOutput);
        wl_output_destroy(output->output);
    }
    m_outputs.clear();
    if (m_screencopy)
        zwlr_screencopy_manager_v1_destroy(m_screencopy);
    if (m_dataControl)
        zwlr_data_control_manager_v1_destroy(m_dataControl);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_xdgOutputManager)
        zxdg_output_manager_v1_destroy(m_xdgOutputManager);
    if (m_shm)
        wl_shm_destroy(m_shm);
    m_shm = nullptr;
    m_xdgOutputManager = nullptr;
    m_screencopy = nullptr;
    m_dataControl = nullptr;
    m_seat = nullptr;
    wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
    m_display = nullptr;
}

void WaylandDisplay::onGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    // Binding above the announced version is a protocol error, and binding above `highest` could
    // bring events the listeners have no entry for. An output announced at version 3 is bound at
    // 3, one at version 5 at 4.
    const auto bind = [&](const wl_interface* kind, uint32_t highest) {
        return wl_registry_bind(registry, name, kind, qMin(version, highest));
    };
    if (std::strcmp(interface, wl_shm_interface.name) == 0 && !m_shm) {
        m_shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && !m_xdgOutputManager) {
        m_xdgOutputManager = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
        // Globals come in no promised order: outputs announced before the manager are caught up
        // here, later ones get their xdg-output as they are added.
        for (const auto& output : m_outputs)
            watchLogicalLayout(*output);
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 && !m_screencopy) {
        // The same minimum as the bind uses, so that screencopyVersion() tells the version really
        // bound.
        m_screencopyVersion = qMin(version, 3u);
        m_screencopy = static_cast<zwlr_screencopy_manager_v1*>(bind(&zwlr_screencopy_manager_v1_interface, 3));
    } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0 && !m_dataControl) {
        m_dataControl = static_cast<zwlr_data_control_manager_v1*>(bind(&zwlr_data_control_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !m_seat) {
        m_seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto output = std::make_unique<Output>();
        output->global = name;
        output->output = static_cast<wl_output*>(bind(&wl_output_interface, 4));
        wl_output_add_listener(output->output, &outputListener, output.get());
        if (m_xdgOutputManager)
            watchLogicalLayout(*output);
        m_outputs.push_back(std::move(output));
    }
}

// Called for every kind of global, but only outputs are looked up; another name matches nothing
// and changes nothing. The protocol objects go before the Output, since their listeners point to
// it.
void WaylandDisplay::onGlobalRemove(uint32_t name)
{
    for (auto it = m_outputs.begin(); it != m_outputs.end(); ++it) {
        if ((*it)->global == name) {
            if ((*it)->xdgOutput)
                zxdg_output_v1_destroy((*it)->xdgOutput);
            wl_output_destroy((*it)->output);
            m_outputs.erase(it);
            return;
        }
    }
}

void WaylandDisplay::watchLogicalLayout(Output& output)
{
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(m_xdgOutputManager, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &xdgOutputListener, &output);
}

// The reference stays good, but an Output in it is destroyed when a later dispatch handles its
// removal, so don't keep pointers to one across a wait.
const std::vector<std::unique_ptr<WaylandDisplay::Output>>& WaylandDisplay::outputs()
{
    roundtrip();
    return m_outputs;
}

QList<OutputInfo> WaylandDisplay::outputInfos()
{
    QList<OutputInfo> infos;
    for (const auto& output : outputs())
        infos.append(output->info());
    return infos;
}

// The compositor handles requests in order, so the callback's answer arrives after the events
// caused by earlier requests.
void WaylandDisplay::roundtrip()
{
    bool answered = false;
    wl_callback* callback = wl_display_sync(m_display);
    static const wl_callback_listener doneListener = {
        [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; },
    };
    wl_callback_add_listener(callback, &doneListener, &answered);
    try {
        dispatchUntil([&] { return answered; }, answerLimit, QStringLiteral("an answer about the outputs"));
    } catch (...) {
        // `answered` lives on this stack frame; a callback left alive after a timeout would write
        // to it when a late answer is dispatched.
        wl_callback_destroy(callback);
        throw;
    }
    wl_callback_destroy(callback);
}

PlatformError WaylandDisplay::connectionLost() const
{
    const int error = wl_display_get_error(m_display);
    QString detail = QString::fromLocal8Bit(std::strerror(error));
    // For a protocol error, errno text says little, so the error code and the interface concerned
    // are reported; the interface can be null, shown as "?".
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        uint32_t id = 0;
        const uint32_t code = wl_display_get_protocol_error(m_display, &interface, &id);
        detail = QStringLiteral("protocol error %1 on %2").arg(code).arg(QLatin1String(interface ? interface->name : "?"));
    }
    return PlatformError(texts::compositorConnectionLost(detail));
}

// The deadline is fixed once, so unrelated events and interrupted polls don't lengthen the wait.
// Handlers run inside this call and may add or remove outputs.
void WaylandDisplay::dispatchUntil(const std::function<bool()>& done, std::chrono::milliseconds limit, const QString& waitingFor)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // Events already read come first; then wait for the socket.
        while (wl_display_prepare_read(m_display) != 0) {
            // Preparing to read fails while events are still queued. Handling them may already
            // satisfy `done`, and polling after that could wait for an event that never comes.
            if (wl_display_dispatch_pending(m_display) < 0)
                throw connectionLost();
            if (done())
                return;
        }
        // Requests must leave before the wait, or the compositor has nothing to answer. EAGAIN
        // only means the socket is full for now. From a successful prepare on, each way out must
        // either read or cancel the read.
        if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(m_display);
            throw connectionLost();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd socket{wl_display_get_fd(m_display), POLLIN, 0};
        // The time left is cut to whole milliseconds, so less than one counts as run out and skips
        // the poll, giving 0 like a timeout.
        const int ready = left.count() > 0 ? poll(&socket, 1, int(left.count())) : 0;
        if (ready <= 0) {
            wl_display_cancel_read(m_display);
            if (ready < 0 && errno == EINTR)
                continue;
            throw PlatformError(texts::compositorSilent(limit.count() / 1000.0, waitingFor));
        }
        if (wl_display_read_events(m_display) < 0 || wl_display_dispatch_pending(m_display) < 0)
            throw connectionLost();
    }
}

} // namespace platform
