#pragma once

#include "screen/ScreenSource.h"

#include <memory>
#include <optional>

struct xcb_connection_t;
struct xcb_screen_t;

namespace platform {

class ShmSegmentPool;

// The X display through xcb: RandR for the monitors, MIT-SHM for the pixels
// (plain GetImage where shared memory is not to be had: a remote display, or
// for one grab, a system out of shared memory).
class XcbScreen : public ScreenSource {
public:
    // Connects to `displayName` (null: $DISPLAY). Throws PlatformError.
    explicit XcbScreen(const char* displayName = nullptr);
    ~XcbScreen() override;
    XcbScreen(const XcbScreen&) = delete;
    XcbScreen& operator=(const XcbScreen&) = delete;

    QRect primaryMonitor() override;
    QSize virtualDesktop() override;
    PixelFormat pixelFormat() override { return m_format; }
    Bitmap grab(const QRect& rect) override;
    Bitmap grabPrimaryMonitor() override;
    // Reads the primary monitor once into shared memory and lets the picture
    // go: the segment, which the server has then mapped and written, stays in
    // the pool for the real grab.
    void prepareFirstGrab() override;

    bool usesSharedMemory() const { return m_shmPool != nullptr; }
    const QList<QRgb>& palette() const { return m_palette; }

private:
    void readPixelLayout();
    // Questions to the server, sent, their answers not yet read.
    struct PrimaryQuestions {
        unsigned int geometry = 0;
        unsigned int monitors = 0;
        unsigned int primaryOutput = 0;
        bool randr = false;
    };
    struct PendingRead {
        QRect rect;
        bool shared = false; // into shared memory, else a plain GetImage
        QImage pixels;       // the shared memory the server writes into
        unsigned int sequence = 0;
    };
    PrimaryQuestions askPrimary();
    QRect answerPrimary(const PrimaryQuestions& asked);
    PendingRead askRead(const QRect& rect);
    // Empty when the server refused the read (the rectangle reaches past the screen).
    std::optional<Bitmap> collectRead(PendingRead& pending);
    std::optional<Bitmap> read(const QRect& rect);
    Bitmap withPalette(Bitmap bitmap) const;
    int bytesPerLine(int width) const;

    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
    PixelFormat m_format = PixelFormat::Xrgb32;
    QList<QRgb> m_palette;
    int m_bitsPerPixel = 32;
    int m_scanlinePad = 32;
    std::shared_ptr<ShmSegmentPool> m_shmPool;
    QRect m_lastPrimary; // where the primary monitor was at the last grab of it
};

} // namespace platform
