#pragma once

#include "OutputLayout.h"
#include "core/PlatformError.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_shm;
struct wl_output;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zwlr_screencopy_manager_v1;
struct zwlr_data_control_manager_v1;
struct wl_seat;

namespace platform {

// A connection of the program's own to the Wayland compositor (beside Qt's,
// which Qt reads on its own schedule): the globals the screen grab and the
// clipboard check need, and the outputs with their names, places and sizes.
class WaylandDisplay {
public:
    // One output and the compositor's objects for it.
    struct Output {
        uint32_t global = 0;
        wl_output* output = nullptr;
        zxdg_output_v1* xdgOutput = nullptr;
        QString name;
        QPoint position;      // wl_output's, until xdg-output tells the logical one
        QSize logicalSize;    // from xdg-output; empty without it
        QSize mode;           // the current mode, in the framebuffer's orientation
        int scale = 1;
        int32_t transform = 0;
        OutputInfo info() const;
    };

    // Connects to `socket` (null: $WAYLAND_DISPLAY) and learns the globals and
    // outputs. Throws PlatformError.
    explicit WaylandDisplay(const char* socket = nullptr);
    ~WaylandDisplay();
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    wl_display* display() const { return m_display; }
    wl_shm* shm() const { return m_shm; }
    zwlr_screencopy_manager_v1* screencopy() const { return m_screencopy; }
    uint32_t screencopyVersion() const { return m_screencopyVersion; }
    // The first seat, and the wlroots data control; null where there is none.
    wl_seat* seat() const { return m_seat; }
    zwlr_data_control_manager_v1* dataControl() const { return m_dataControl; }

    // The outputs as the compositor describes them now (one round trip, so
    // that monitors added or removed since the last call are known).
    const std::vector<std::unique_ptr<Output>>& outputs();
    QList<OutputInfo> outputInfos();
    // The outputs as last heard of, without asking.
    const std::vector<std::unique_ptr<Output>>& knownOutputs() const { return m_outputs; }

    // Reads and handles the compositor's events until `done` says so. Throws
    // PlatformError when the connection breaks or `limit` passes first
    // (`waitingFor` names what was awaited, for the message).
    void dispatchUntil(const std::function<bool()>& done, std::chrono::milliseconds limit, const QString& waitingFor);

    // Handles everything the compositor has sent in answer to what was asked
    // so far.
    void roundtrip();

    // The error to throw when the connection has broken.
    PlatformError connectionLost() const;

    // The registry's events.
    void onGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    void onGlobalRemove(uint32_t name);

private:
    void watchLogicalLayout(Output& output);
    void disconnect();

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_shm* m_shm = nullptr;
    zxdg_output_manager_v1* m_xdgOutputManager = nullptr;
    zwlr_screencopy_manager_v1* m_screencopy = nullptr;
    uint32_t m_screencopyVersion = 0;
    wl_seat* m_seat = nullptr;
    zwlr_data_control_manager_v1* m_dataControl = nullptr;
    std::vector<std::unique_ptr<Output>> m_outputs;
};

} // namespace platform
