/*
 * Has the compositor copy one output into shared memory and turns that memory into a bitmap. Both
 * grabs choose an output index and hand it to copyOutput(), which requests the capture, waits
 * until the needed buffer is described, supplies one and waits for the pixels. The listener merely
 * records events in a Frame, while dispatchUntil() waits on conditions over it. An index holds for
 * the output list as just fetched, so it is chosen and used within one call and not stored.
 */
#include "ScreencopyScreen.h"

#include "FrameBuffer.h"
#include "FramePixels.h"
#include "MemfdPool.h"
#include "Texts.h"
#include "WaylandDisplay.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

#include <QGuiApplication>
#include <QScreen>
#include <optional>
#include <utility>
#include <wayland-client.h>

namespace platform {

namespace {

// What the compositor has told of one frame.
struct Frame {
    uint32_t format = 0;
    // Starts as the invalid QSize(-1, -1), so isValid() also tells whether the buffer event has
    // come. A frame of 0 x 0 counts as valid and is turned down later by isEmpty().
    QSize size;
    uint32_t stride = 0;
    bool described = false; // the buffer it needs is known
    bool yInverted = false;
    bool ready = false;
    bool failed = false;
};

Frame* frameOf(void* data)
{
    return static_cast<Frame*>(data);
}

// libwayland calls these by position, in the protocol's order of events, and aborts on a null
// entry. That is why events of no interest here still have an empty function.
const zwlr_screencopy_frame_v1_listener frameListener = {
    // buffer
    [](void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width, uint32_t height, uint32_t stride) {
        frameOf(data)->format = format;
        frameOf(data)->size = QSize(int(width), int(height));
        frameOf(data)->stride = stride;
    },
    // flags
    [](void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
        frameOf(data)->yInverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
    },
    // ready
    [](void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) { frameOf(data)->ready = true; },
    // failed
    [](void* data, zwlr_screencopy_frame_v1*) { frameOf(data)->failed = true; },
    // damage
    [](void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {},
    // linux_dmabuf
    [](void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {},
    // buffer_done
    [](void* data, zwlr_screencopy_frame_v1*) { frameOf(data)->described = true; },
};

PlatformError copyFailed(const QString& detail)
{
    return PlatformError(texts::screenCopyFailed(detail));
}

} // namespace

QtPrimaryScreen qtPrimaryScreen()
{
    if (!qGuiApp)
        return {};
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return {screen->name(), screen->geometry()};
}

ScreencopyScreen::ScreencopyScreen(const char* socket)
    : m_display(std::make_unique<WaylandDisplay>(socket))
    , m_memory(MemfdPool::create())
    , m_frameBuffer(std::make_unique<FrameBuffer>())
{
    // Both are needed: the manager makes the copy, and wl_shm makes the buffer it is written into.
    if (!m_display->screencopy() || !m_display->shm())
        throw PlatformError(texts::noScreenCopy());
}

ScreencopyScreen::~ScreencopyScreen() = default;

// Gives a negative index when no output can be chosen, which callers must test. The index comes
// from outputInfos() but is also used on knownOutputs(), so the two lists must keep the same
// order.
int ScreencopyScreen::primaryIndex()
{
    const QtPrimaryScreen primary = qtPrimaryScreen();
    return choosePrimaryOutput(m_display->outputInfos(), primary.name, primary.geometry);
}

QRect ScreencopyScreen::primaryMonitor()
{
    const int index = primaryIndex();
    return index < 0 ? QRect() : deviceRect(m_display->knownOutputs()[size_t(index)]->info());
}

QSize ScreencopyScreen::virtualDesktop()
{
    const QRect all = desktopRect(m_display->outputInfos());
    // Measured from the origin, not from the leftmost output. QRect::right() is the last column
    // inside, hence the 1: a rectangle at x 0 and 4480 wide has right() 4479 and gives 4480. An
    // empty one has right() -1 and gives 0.
    return QSize(all.right() + 1, all.bottom() + 1).expandedTo(QSize(0, 0));
}

Bitmap ScreencopyScreen::grabPrimaryMonitor()
{
    const int index = primaryIndex();
    if (index < 0)
        throw PlatformError(texts::noOutputToCopy());
    return copyOutput(index);
}

void ScreencopyScreen::prepareFirstGrab()
{
    // The flag is set before the attempt, so a failed preparation is not repeated either.
    if (std::exchange(m_prepared, true))
        return;
    try {
        (void)grabPrimaryMonitor();
    } catch (const PlatformError&) {
        // The real grab asks again and reports it.
    }
}

Bitmap ScreencopyScreen::grab(const QRect& rect)
{
    if (rect.isEmpty())
        return Bitmap(0, 0, PixelFormat::Xrgb32);
    // The output that holds the rectangle's centre (else the primary one), cut
    // to the part of the rectangle that lies on it.
    const QList<OutputInfo> outputs = m_display->outputInfos();
    // The first output that holds the centre wins, as the loop stops once index is set.
    int index = -1;
    for (int i = 0; i < outputs.size() && index < 0; ++i)
        if (deviceRect(outputs[i]).contains(rect.center()))
            index = i;
    if (index < 0)
        index = primaryIndex();
    if (index < 0)
        throw PlatformError(texts::noOutputToCopy());
    const QRect output = deviceRect(outputs[index]);
    // With two outputs 1920 wide side by side, a rectangle at x 1800 and 400 wide has its centre
    // at 1999, on the second. The part kept is x 1920 to 2199, 280 wide, and the cut begins at x 0
    // of that output's picture.
    const QRect part = rect.intersected(output);
    // Reached when the centre lies on no output and the rectangle does not touch the primary one
    // either; no copy is requested then.
    if (part.isEmpty())
        return Bitmap(0, 0, PixelFormat::Xrgb32);
    const Bitmap whole = copyOutput(index);
    return part == output ? whole : whole.cut(part.translated(-output.topLeft()));
}

Bitmap ScreencopyScreen::copyOutput(int index)
{
    // Its callers have just asked for the outputs.
    const WaylandDisplay::Output& output = *m_display->knownOutputs()[size_t(index)];
    Frame frame;
    // overlay_cursor 0: the program draws no pointer into the picture.
    zwlr_screencopy_frame_v1* request = zwlr_screencopy_manager_v1_capture_output(m_display->screencopy(), 0, output.output);
    // The listener holds the address of a local, so the request has to be destroyed before this
    // function returns, on every path. It is attached before any dispatch, so no event is missed.
    zwlr_screencopy_frame_v1_add_listener(request, &frameListener, &frame);
    std::optional<MemfdPool::Block> block;
    // Whatever happens, the frame goes; memory the compositor may still write
    // into is never handed out again, nor is the buffer over it.
    const auto cleanUp = [&](bool finished) {
        zwlr_screencopy_frame_v1_destroy(request);
        if (block && !finished)
            m_frameBuffer->forget();
        // Sends the queued destroy request out before the memory is let go.
        wl_display_flush(m_display->display());
        if (block && !finished)
            MemfdPool::discard(*block);
    };
    try {
        // Before version 3 the one buffer event is the whole description.
        const bool described = m_display->screencopyVersion() < 3;
        // A failed event ends the wait at once instead of letting the limit run out. From version
        // 3 on, buffer_done closes the description, as other buffer kinds may be announced too.
        m_display->dispatchUntil([&] { return frame.failed || (frame.size.isValid() && (described || frame.described)); },
                                 m_frameLimit, QStringLiteral("the frame's buffer"));
        if (frame.failed)
            throw copyFailed(QStringLiteral("capture_output failed"));
        const QImage::Format format = imageFormatOfShm(frame.format);
        if (format == QImage::Format_Invalid)
            throw copyFailed(QStringLiteral("unknown wl_shm format 0x%1").arg(frame.format, 8, 16, QLatin1Char('0')));
        // A row must hold all its pixels: 1920 of them at 32 bits need a stride of at least 7680
        // bytes. With less, reading the last row would run past the block.
        if (frame.size.isEmpty() || frame.stride < uint32_t(frame.size.width()) * uint32_t(QImage::toPixelFormat(format).bitsPerPixel()) / 8)
            throw copyFailed(QStringLiteral("frame of %1 x %2, stride %3").arg(frame.size.width()).arg(frame.size.height()).arg(frame.stride));

        // Widened before multiplying, so the product is not cut to 32 bits.
        const size_t bytes = size_t(frame.stride) * size_t(frame.size.height());
        block = m_memory->take(bytes);
        zwlr_screencopy_frame_v1_copy(request, m_frameBuffer->over(m_display->shm(), *block, frame.size, frame.stride, frame.format));
        // This wait has a limit of its own, so a grab may take up to twice m_frameLimit, 10
        // seconds by default.
        m_display->dispatchUntil([&] { return frame.ready || frame.failed; }, m_frameLimit, QStringLiteral("the frame's pixels"));
        if (frame.failed)
            throw copyFailed(QStringLiteral("copy failed"));
    } catch (...) {
        cleanUp(false);
        throw;
    }
    cleanUp(true);
    // From here the block belongs to the image, and goes back to the pool with it.
    QImage pixels = m_memory->wrap(*block, frame.size.width(), frame.size.height(), qsizetype(frame.stride), imageFormatOfShm(frame.format));
    return bitmapOfFrame(std::move(pixels), frame.yInverted, output.transform);
}

} // namespace platform
