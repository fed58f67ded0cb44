// The screen grab on a Wayland compositor (bench/wayland.sh runs it under a
// headless sway at each size): the compositor's screen copy as the program
// makes it, in turns with the least a screen copy can be and with grim as a
// whole process; and the desktop portal's round trip. Without a compositor
// (or a portal) they skip themselves.
#include "FakeScreenCast.h"
#include "screen/ScreenSource.h"
#include "wayland/PipeWireFrame.h"
#include "wayland/PortalScreen.h"
#include "wayland/RestoreToken.h"
#include "wayland/ScreencastScreen.h"
#include "wayland/ScreencastSession.h"
#include "wayland/ScreencopyScreen.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

#include <QDBusConnection>
#include <QProcess>
#include <QDBusUnixFileDescriptor>
#include <QRect>
#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

extern char** environ;

namespace {

bool onWayland(benchmark::State& state)
{
    if (std::getenv("WAYLAND_DISPLAY"))
        return true;
    state.SkipWithError("needs a Wayland compositor (bench/capture.sh starts one)");
    return false;
}

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The least a screen copy can be: on a connection of its own, the first
// output copied into one wl_shm buffer made once, and nothing done with the
// pixels. Only the protocol: capture_output, the buffer's description, copy,
// ready.
class BareScreencopy {
public:
    BareScreencopy()
        : m_display(wl_display_connect(nullptr))
    {
        if (!m_display)
            return;
        wl_registry* registry = wl_display_get_registry(m_display);
        wl_registry_add_listener(registry, &registryListener, this);
        wl_display_roundtrip(m_display);
        if (m_output)
            wl_output_add_listener(m_output, &outputListener, this);
        wl_display_roundtrip(m_display);
        wl_registry_destroy(registry);
    }
    ~BareScreencopy()
    {
        if (m_buffer)
            wl_buffer_destroy(m_buffer);
        if (m_pixels)
            munmap(m_pixels, m_bytes);
        if (m_display)
            wl_display_disconnect(m_display);
    }
    BareScreencopy(const BareScreencopy&) = delete;
    BareScreencopy& operator=(const BareScreencopy&) = delete;

    bool usable() const { return m_manager && m_shm && m_output; }
    const std::string& outputName() const { return m_outputName; }
    QSize size() const { return m_size; }

    // One copy of the output; false when the compositor failed it.
    bool read()
    {
        Frame frame;
        zwlr_screencopy_frame_v1* request = zwlr_screencopy_manager_v1_capture_output(m_manager, 0, m_output);
        zwlr_screencopy_frame_v1_add_listener(request, &frameListener, &frame);
        while (!frame.described && !frame.failed && wl_display_dispatch(m_display) >= 0) {
        }
        if (!frame.failed && makeBuffer(frame)) {
            zwlr_screencopy_frame_v1_copy(request, m_buffer);
            while (!frame.ready && !frame.failed && wl_display_dispatch(m_display) >= 0) {
            }
        }
        zwlr_screencopy_frame_v1_destroy(request);
        return frame.ready;
    }

private:
    // Declared before the listeners below, which reach them.
    wl_display* m_display;
    zwlr_screencopy_manager_v1* m_manager = nullptr;
    wl_shm* m_shm = nullptr;
    wl_output* m_output = nullptr;
    std::string m_outputName;
    wl_buffer* m_buffer = nullptr;
    void* m_pixels = nullptr;
    size_t m_bytes = 0;
    QSize m_size;

    struct Frame {
        uint32_t format = 0, width = 0, height = 0, stride = 0;
        bool described = false, ready = false, failed = false;
    };

    bool makeBuffer(const Frame& frame)
    {
        if (m_buffer)
            return true;
        m_bytes = size_t(frame.stride) * frame.height;
        const int fd = memfd_create("bare-screencopy", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(m_bytes)) != 0)
            return false;
        m_pixels = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd, int32_t(m_bytes));
        m_buffer = wl_shm_pool_create_buffer(pool, 0, int32_t(frame.width), int32_t(frame.height), int32_t(frame.stride),
                                             frame.format);
        wl_shm_pool_destroy(pool);
        close(fd);
        m_size = QSize(int(frame.width), int(frame.height));
        return true;
    }

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
    {
        auto* self = static_cast<BareScreencopy*>(data);
        const std::string which(interface);
        if (which == zwlr_screencopy_manager_v1_interface.name)
            self->m_manager = static_cast<zwlr_screencopy_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, std::min(version, 3u)));
        else if (which == wl_shm_interface.name)
            self->m_shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        else if (which == wl_output_interface.name && !self->m_output)
            self->m_output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 4u)));
    }
    static constexpr wl_registry_listener registryListener = {global, [](void*, wl_registry*, uint32_t) {}};

    static constexpr wl_output_listener outputListener = {
        [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {},
        [](void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {},
        [](void*, wl_output*) {},
        [](void*, wl_output*, int32_t) {},
        [](void* data, wl_output*, const char* name) { static_cast<BareScreencopy*>(data)->m_outputName = name; },
        [](void*, wl_output*, const char*) {},
    };

    static Frame* frameOf(void* data) { return static_cast<Frame*>(data); }
    static constexpr zwlr_screencopy_frame_v1_listener frameListener = {
        [](void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width, uint32_t height, uint32_t stride) {
            *frameOf(data) = {format, width, height, stride, false, false, false};
        },
        [](void*, zwlr_screencopy_frame_v1*, uint32_t) {},
        [](void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) { frameOf(data)->ready = true; },
        [](void* data, zwlr_screencopy_frame_v1*) { frameOf(data)->failed = true; },
        [](void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {},
        [](void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {},
        [](void* data, zwlr_screencopy_frame_v1*) { frameOf(data)->described = true; },
    };

};

// The compositor copies a screen when it next draws the output, and a
// headless sway draws an output at most once a refresh (60 Hz): a copy asked
// for within 16.7 ms of the last one waits for the next draw. Each timed copy
// starts after that time, so that none pays for the one before it.
void pastTheLastDraw()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

// Runs a command to its end; false unless it exits with 0.
bool runs(std::vector<std::string> argv)
{
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString sizeLabel(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The program's screen copy (ScreencopyScreen::grabPrimaryMonitor, as the
// capture command calls it), timed in turns in the same loop with the bare
// copy (bare_ms, x_bare) and with `grim -t ppm -o OUTPUT FILE` as a whole
// process (grim_ms, x_grim), so that all three meet the same load.
void WaylandGrab_Screencopy(benchmark::State& state)
{
    if (!onWayland(state))
        return;
    BareScreencopy bare;
    if (!bare.usable()) {
        state.SkipWithError("the compositor offers no screen copy");
        return;
    }
    platform::ScreencopyScreen screen;
    const std::string file = (std::filesystem::temp_directory_path() / "pintravo-bench-grim.ppm").string();
    std::vector<std::string> grim = {"grim", "-t", "ppm", file};
    if (!bare.outputName().empty())
        grim.insert(grim.begin() + 3, {"-o", bare.outputName()});
    QSize grabbed;
    for (int i = 0; i < 3; ++i) // memory in place, as in a program that has grabbed before
        grabbed = screen.grabPrimaryMonitor().size();
    if (!bare.read() || !runs(grim)) {
        state.SkipWithError("the bare copy or grim failed");
        return;
    }
    double bareSeconds = 0, grimSeconds = 0, grabSeconds = 0;
    std::string failed; // reported after the loop, as in WaylandGrab_Portal
    for (auto _ : state) {
        pastTheLastDraw();
        bareSeconds += secondsOf([&] { bare.read(); });
        pastTheLastDraw();
        grimSeconds += secondsOf([&] { runs(grim); });
        pastTheLastDraw();
        const double grab = secondsOf([&] {
            try {
                grabbed = screen.grabPrimaryMonitor().size();
            } catch (const std::exception& failure) {
                failed = failure.what();
            }
        });
        grabSeconds += grab;
        state.SetIterationTime(grab);
    }
    std::filesystem::remove(file);
    if (!failed.empty())
        state.SkipWithError(failed.c_str());
    else if (grabbed != bare.size())
        state.SkipWithError("the grab is not the output's size");
    state.counters["bare_ms"] = benchmark::Counter(bareSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["x_bare"] = grabSeconds / bareSeconds;
    state.counters["grim_ms"] = benchmark::Counter(grimSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["x_grim"] = grabSeconds / grimSeconds;
    state.SetLabel(sizeLabel(grabbed).toStdString());
}

// The desktop portal's whole round trip, as the program makes it
// (PortalScreen::grabPrimaryMonitor): the request over D-Bus, the portal's own
// screenshot (xdg-desktop-portal-wlr runs grim into a PNG file), the file
// loaded and the primary output cut out of it.
void WaylandGrab_Portal(benchmark::State& state)
{
    if (!onWayland(state))
        return;
    if (!QDBusConnection::sessionBus().isConnected()) {
        state.SkipWithError("needs a session bus with the desktop portal (bench/capture.sh starts one)");
        return;
    }
    platform::PortalScreen screen;
    QSize grabbed;
    // A failure is reported once the loop is over: every repetition must
    // run its whole count for the library to sum them up.
    std::string failed;
    const auto grab = [&] {
        try {
            grabbed = screen.grabPrimaryMonitor().size();
        } catch (const std::exception& failure) {
            failed = failure.what();
        }
    };
    grab();
    for (auto _ : state)
        grab();
    if (!failed.empty())
        state.SkipWithError(failed.c_str());
    state.SetLabel(sizeLabel(grabbed).toStdString());
}

// One frame of the screen cast as the program takes it
// (ScreencastScreen::grabPrimaryMonitor, with the restore token of a first
// grab, so that nobody is asked): a new portal session, the frame over
// PipeWire, the session closed. Timed in turns with
//   - bare_ms: the least a frame over PipeWire can be, on a session started
//     once before the loop: a new connection to its node, the format agreed,
//     the first buffer copied out (x_bare: the grab against it);
//   - portal_ms: the screenshot portal's round trip (PortalScreen), where
//     the desktop has one;
//   - shared_ms: how long a session is running for one grab (from Start's
//     answer to the session's close), the longest a desktop's "screen is
//     being shared" indicator can show for it.
void measureScreencast(benchmark::State& state, bool screenshotPortal)
{
    using namespace std::chrono_literals;
    QTemporaryDir folder;
    const platform::RestoreToken token(folder.filePath(QStringLiteral("screencast-restore-token")));
    platform::ScreencastScreen screen(token);
    std::unique_ptr<platform::PortalScreen> portal;
    if (screenshotPortal)
        portal = std::make_unique<platform::PortalScreen>();
    QSize grabbed;
    std::string failed;
    const auto attempt = [&](const std::function<void()>& work) {
        try {
            work();
        } catch (const std::exception& failure) {
            failed = failure.what();
        }
    };
    attempt([&] { grabbed = screen.grabPrimaryMonitor().size(); }); // the one grab that asks
    if (portal)
        attempt([&] { portal->grabPrimaryMonitor(); });

    platform::ScreencastSession running(10s);
    platform::ScreencastStream stream;
    if (failed.empty())
        attempt([&] { stream = running.start(token.load()); });
    const auto bareRead = [&] {
        const QDBusUnixFileDescriptor remote = running.openRemote();
        platform::readPipeWireFrame(fcntl(remote.fileDescriptor(), F_DUPFD_CLOEXEC, 0), stream.node, 10s);
    };
    if (failed.empty())
        attempt(bareRead);
    if (!failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    double bareSeconds = 0, portalSeconds = 0, sharedSeconds = 0, grabSeconds = 0;
    for (auto _ : state) {
        bareSeconds += secondsOf([&] { attempt(bareRead); });
        if (portal)
            portalSeconds += secondsOf([&] { attempt([&] { portal->grabPrimaryMonitor(); }); });
        attempt([&] {
            // The program's steps, with the time the session runs read between them.
            platform::ScreencastSession session(10s);
            const platform::ScreencastStream shared = session.start(token.load());
            const auto started = std::chrono::steady_clock::now();
            token.store(shared.restoreToken);
            platform::readPipeWireFrame(fcntl(shared.remote.fileDescriptor(), F_DUPFD_CLOEXEC, 0), shared.node, 10s);
            session.close();
            sharedSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        });
        const double grab = secondsOf([&] { attempt([&] { grabbed = screen.grabPrimaryMonitor().size(); }); });
        grabSeconds += grab;
        state.SetIterationTime(grab);
    }
    running.close();
    if (!failed.empty())
        state.SkipWithError(failed.c_str());
    state.counters["bare_ms"] = benchmark::Counter(bareSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["x_bare"] = grabSeconds / bareSeconds;
    if (portal)
        state.counters["portal_ms"] = benchmark::Counter(portalSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["shared_ms"] = benchmark::Counter(sharedSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.SetLabel(sizeLabel(grabbed).toStdString());
}

// Against the desktop's own portal (xdg-desktop-portal-wlr under sway casts
// only with a DMA-BUF device; GNOME's and KDE's where their sessions run).
void WaylandGrab_Screencast(benchmark::State& state)
{
    if (!onWayland(state))
        return;
    if (!QDBusConnection::sessionBus().isConnected()) {
        state.SkipWithError("needs a session bus with the desktop portal (bench/capture.sh starts one)");
        return;
    }
    measureScreencast(state, true);
}

// The program's side alone, where no portal can cast: the test's stand-in
// for the portal (tests/wayland/FakeScreenCast.h) hands out a PipeWire
// video source that shows the desktop's picture, as grim reads it, at the
// output's size (bench/latency/on_display.sh, under with-sway.sh --pipewire).
void WaylandGrab_ScreencastStandIn(benchmark::State& state)
{
    if (!onWayland(state))
        return;
    FakeScreenCast portal;
    if (!portal.registered) {
        state.SkipWithError("needs a session bus without a portal (with-sway.sh --pipewire)");
        return;
    }
    QProcess grim;
    grim.start(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")});
    grim.waitForFinished(30000);
    const QImage desktop = QImage::fromData(grim.readAllStandardOutput(), "PPM");
    PictureCastSource source(desktop);
    if (desktop.isNull() || !source.node) {
        state.SkipWithError("no picture of the desktop, or its video source never appeared");
        return;
    }
    portal.node = source.node;
    portal.size = desktop.size();
    measureScreencast(state, false);
}

} // namespace

// Fixed counts: a turn runs grim as a whole process (0.1 to 0.6 s), and the
// portal answers in seconds, where the time counted is the grab's alone.
BENCHMARK(WaylandGrab_Screencopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(WaylandGrab_Portal)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WaylandGrab_Screencast)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(WaylandGrab_ScreencastStandIn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
