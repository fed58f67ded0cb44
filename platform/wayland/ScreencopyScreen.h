#pragma once

#include "screen/ScreenSource.h"

#include <chrono>
#include <memory>

namespace platform {

class FrameBuffer;
class MemfdPool;
class WaylandDisplay;

// The screen of a Wayland compositor that offers the wlroots screen copy
// (sway, Hyprland, river, Wayfire, labwc): the output showing Qt's primary
// screen, copied by the compositor straight into shared memory that becomes
// the bitmap's storage. Monitors are given as the desktop places them, sized
// in device pixels: one picture pixel per screen pixel at any output scale.
class ScreencopyScreen : public ScreenSource {
public:
    // Connects to `socket` (null: $WAYLAND_DISPLAY). Throws PlatformError when
    // there is no compositor or it offers no screen copy.
    explicit ScreencopyScreen(const char* socket = nullptr);
    ~ScreencopyScreen() override;

    QRect primaryMonitor() override;
    QSize virtualDesktop() override;
    PixelFormat pixelFormat() override { return PixelFormat::Xrgb32; }
    Bitmap grab(const QRect& rect) override;
    Bitmap grabPrimaryMonitor() override;
    // Copies the primary output once and lets the picture go: its memory,
    // which the compositor has then written, stays in the pool for the real
    // copy.
    void prepareFirstGrab() override;

    // How long the compositor may take to deliver a frame.
    void setFrameLimit(std::chrono::milliseconds limit) { m_frameLimit = limit; }

private:
    int primaryIndex();
    Bitmap copyOutput(int index);

    std::unique_ptr<WaylandDisplay> m_display;
    std::shared_ptr<MemfdPool> m_memory;
    std::unique_ptr<FrameBuffer> m_frameBuffer; // made on m_display: goes before it
    std::chrono::milliseconds m_frameLimit{5000};
    bool m_prepared = false;
};

// The place and name of Qt's primary screen; empty without an application.
struct QtPrimaryScreen {
    QString name;
    QRect geometry;
};
QtPrimaryScreen qtPrimaryScreen();

} // namespace platform
