/*
 * Opens its own X connection, works out once how the root window's pixels are laid out, and then
 * reads rectangles of that window as bitmaps. Sending and waiting are split: askPrimary() and
 * askRead() keep sequence numbers, and answerPrimary() and collectRead() fetch the replies, so
 * several requests can share one wait. Pixels land in a pooled shared memory segment where one can
 * be had, and otherwise arrive in the reply itself.
 */
#include "XcbScreen.h"

#include "PrimaryMonitor.h"
#include "ShmSegmentPool.h"
#include "Texts.h"
#include "XcbReply.h"
#include "core/PlatformError.h"

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

// Whether the server has `extension`. A request of an extension the server
// lacks closes the connection, so every extension is asked for first.
bool serverHas(xcb_connection_t* c, xcb_extension_t* extension)
{
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, extension);
    return data && data->present;
}

// The monitors RandR 1.5 lists, in its order.
QList<MonitorInfo> monitorsIn(const xcb_randr_get_monitors_reply_t* reply)
{
    QList<MonitorInfo> list;
    // A server whose RandR is older than 1.5 refuses the request, which arrives here as a null
    // reply.
    if (!reply)
        return list;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem; xcb_randr_monitor_info_next(&it))
        list.append({QRect(it.data->x, it.data->y, it.data->width, it.data->height), it.data->primary != 0});
    return list;
}

// The CRTC of the output that RandR names primary; empty when there is none.
QRect crtcOfOutput(xcb_connection_t* c, xcb_randr_output_t primary)
{
    if (primary == XCB_NONE)
        return {};
    auto output = xcbReply(xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, primary, XCB_CURRENT_TIME), nullptr));
    if (!output || output->crtc == XCB_NONE)
        return {};
    auto crtc = xcbReply(xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, output->crtc, XCB_CURRENT_TIME), nullptr));
    if (!crtc || crtc->width == 0 || crtc->height == 0)
        return {};
    return QRect(crtc->x, crtc->y, crtc->width, crtc->height);
}

} // namespace

XcbScreen::XcbScreen(const char* displayName)
{
    int screenNumber = 0;
    m_connection = xcb_connect(displayName, &screenNumber);
    // xcb_connect() reports failure through a connection in an error state, which still has to be
    // disconnected. The error number is read first, since disconnecting frees the object.
    if (!m_connection || xcb_connection_has_error(m_connection)) {
        const int error = m_connection ? xcb_connection_has_error(m_connection) : 0;
        if (m_connection)
            xcb_disconnect(m_connection);
        m_connection = nullptr;
        const char* name = displayName ? displayName : std::getenv("DISPLAY");
        throw PlatformError(texts::cannotOpenDisplay(
            QStringLiteral("display \"%1\", xcb error %2").arg(QString::fromLocal8Bit(name ? name : "")).arg(error)));
    }
    // The screen number comes from the display's name: ":0.1" gives 1, so the loop steps once, to
    // the second screen.
    auto it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    m_screen = it.data;
    try {
        readPixelLayout();
    } catch (...) {
        // The destructor does not run when the constructor throws, so the connection is closed
        // here.
        xcb_disconnect(m_connection);
        throw;
    }
    m_shmPool = ShmSegmentPool::create(m_connection);
}

XcbScreen::~XcbScreen()
{
    // Pictures may outlive this screen and still hold segments of the pool, so the pool is told
    // while the connection is still open.
    if (m_shmPool)
        m_shmPool->disconnect();
    xcb_disconnect(m_connection);
}

void XcbScreen::readPixelLayout()
{
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const int depth = m_screen->root_depth;
    // Depth counts the bits that carry colour, while a pixel's size in memory is listed
    // separately: a root depth of 24 is commonly stored in 32 bits per pixel.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == depth) {
            m_bitsPerPixel = f.data->bits_per_pixel;
            m_scanlinePad = f.data->scanline_pad;
        }
    }

    const xcb_visualtype_t* visual = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(m_screen); d.rem && !visual; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == m_screen->root_visual) {
                visual = v.data;
                break;
            }
        }
    }
    if (!visual)
        throw PlatformError(texts::pixelFormatNotSupported(QStringLiteral("the root window's visual is not listed")));

    const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const uint32_t r = visual->red_mask, g = visual->green_mask, b = visual->blue_mask;
    const bool trueColour = visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR || visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;

    // The masks describe a pixel read as a number. With the low byte first, a red mask of 0xff0000
    // puts red in the third byte, so memory holds blue, green, red. The same masks in the other
    // byte order mean another layout and end in the error below.
    if (trueColour && lsbFirst && m_bitsPerPixel == 32 && r == 0xff0000 && g == 0xff00 && b == 0xff) {
        m_format = PixelFormat::Xrgb32;
    } else if (trueColour && lsbFirst && m_bitsPerPixel == 24 && r == 0xff0000 && g == 0xff00 && b == 0xff) {
        m_format = PixelFormat::Bgr24;
    } else if (trueColour && lsbFirst && m_bitsPerPixel == 16 && r == 0xf800 && g == 0x7e0 && b == 0x1f) {
        m_format = PixelFormat::Rgb565;
    } else if (trueColour && lsbFirst && m_bitsPerPixel == 16 && r == 0x7c00 && g == 0x3e0 && b == 0x1f) {
        m_format = PixelFormat::Rgb555;
    } else if (!trueColour && m_bitsPerPixel == 8) {
        m_format = PixelFormat::Indexed8;
        const int entries = qMin<int>(visual->colormap_entries, 256);
        std::vector<uint32_t> pixels(static_cast<size_t>(entries));
        // Cells are asked for in the order 0, 1, 2 and so on, so that a pixel's value is its index
        // in m_palette. X gives 16 bits per channel, of which the shift below keeps the upper
        // eight: 0xffff becomes 255.
        for (int i = 0; i < entries; ++i)
            pixels[size_t(i)] = uint32_t(i);
        auto colours = xcbReply(xcb_query_colors_reply(m_connection, xcb_query_colors(m_connection, m_screen->default_colormap, uint32_t(entries), pixels.data()), nullptr));
        if (colours) {
            const xcb_rgb_t* rgb = xcb_query_colors_colors(colours.get());
            for (int i = 0; i < xcb_query_colors_colors_length(colours.get()); ++i)
                m_palette.append(qRgb(rgb[i].red >> 8, rgb[i].green >> 8, rgb[i].blue >> 8));
        }
        // Black fills the rest, so each value a byte can hold has a colour, also when the visual
        // has fewer than 256 entries or the query failed.
        while (m_palette.size() < 256)
            m_palette.append(qRgb(0, 0, 0));
    } else {
        throw PlatformError(texts::pixelFormatNotSupported(
            QStringLiteral("depth %1, %2 bits per pixel, visual class %3, masks %4/%5/%6, %7 byte order")
                .arg(depth)
                .arg(m_bitsPerPixel)
                .arg(int(visual->_class))
                .arg(r, 0, 16)
                .arg(g, 0, 16)
                .arg(b, 0, 16)
                .arg(lsbFirst ? QStringLiteral("LSB") : QStringLiteral("MSB"))));
    }
}

// Rounds a row up to whole pad units. With 24 bits per pixel and a pad of 32, a width of 1366 is
// 32784 bits, which takes 1025 units of 4 bytes: 4100 bytes for 4098 of pixels. The product is
// taken in 64 bits so that it does not overflow an int.
int XcbScreen::bytesPerLine(int width) const
{
    const int padBits = qMax(m_scanlinePad, 32); // images need 32-bit aligned rows
    return int(((qint64(width) * m_bitsPerPixel + padBits - 1) / padBits) * (padBits / 8));
}

XcbScreen::PrimaryQuestions XcbScreen::askPrimary()
{
    xcb_connection_t* c = m_connection;
    const xcb_window_t root = m_screen->root;
    PrimaryQuestions asked;
    // All questions at once: one wait for the answers, not one per question.
    asked.geometry = xcb_get_geometry(c, root).sequence;
    asked.randr = serverHas(c, &xcb_randr_id);
    if (asked.randr) {
        asked.monitors = xcb_randr_get_monitors(c, root, 1).sequence;
        asked.primaryOutput = xcb_randr_get_output_primary(c, root).sequence;
    }
    return asked;
}

QRect XcbScreen::answerPrimary(const PrimaryQuestions& asked)
{
    xcb_connection_t* c = m_connection;
    xcb_generic_error_t* error = nullptr;
    QList<MonitorInfo> monitors;
    xcb_randr_output_t primaryOutput = XCB_NONE;
    if (asked.randr) {
        monitors = monitorsIn(xcbReply(xcb_randr_get_monitors_reply(c, {asked.monitors}, &error)).get());
        std::free(std::exchange(error, nullptr));
        auto output = xcbReply(xcb_randr_get_output_primary_reply(c, {asked.primaryOutput}, &error));
        std::free(std::exchange(error, nullptr));
        if (output)
            primaryOutput = output->output;
    }
    auto geometry = xcbReply(xcb_get_geometry_reply(c, {asked.geometry}, &error));
    std::free(error);
    const QSize rootSize = geometry ? QSize(geometry->width, geometry->height)
                                    : QSize(m_screen->width_in_pixels, m_screen->height_in_pixels);

    // The replies asked for have all been fetched by now, so returning early leaves none waiting
    // in the connection. Without a usable primary flag, finding the CRTC costs up to two more
    // round trips.
    for (const MonitorInfo& monitor : monitors)
        if (monitor.primary && !monitor.rect.isEmpty())
            return monitor.rect; // the usual case: nothing more to ask
    return choosePrimaryMonitor(monitors, crtcOfOutput(c, primaryOutput), rootSize);
}

QRect XcbScreen::primaryMonitor()
{
    return answerPrimary(askPrimary());
}

QSize XcbScreen::virtualDesktop()
{
    auto geometry = xcbReply(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_screen->root), nullptr));
    if (!geometry)
        return QSize(m_screen->width_in_pixels, m_screen->height_in_pixels);
    return QSize(geometry->width, geometry->height);
}

Bitmap XcbScreen::grab(const QRect& wanted)
{
    if (wanted.isEmpty())
        return Bitmap(0, 0, m_format);
    // A grab nearly always lies on the screen: read at once, and ask for the
    // screen's size only when the server refuses a rectangle that reaches past it.
    std::optional<Bitmap> bitmap = read(wanted);
    if (!bitmap) {
        // On a desktop of 1920 x 1080, a wanted 400 x 300 at 1800,0 is cut to 120 x 300, so the
        // caller can get a smaller bitmap than it asked for. If the cut changes nothing, the same
        // read is not tried again and the refusal is reported.
        const QRect rect = wanted.intersected(QRect(QPoint(0, 0), virtualDesktop()));
        if (rect.isEmpty())
            return Bitmap(0, 0, m_format);
        if (rect != wanted)
            bitmap = read(rect);
        if (!bitmap)
            throw PlatformError(texts::screenNotRead(QStringLiteral("the server refused GetImage of %1 x %2 at %3,%4")
                                                         .arg(rect.width())
                                                         .arg(rect.height())
                                                         .arg(rect.x())
                                                         .arg(rect.y())));
    }
    return withPalette(std::move(*bitmap));
}

Bitmap XcbScreen::grabPrimaryMonitor()
{
    if (!m_lastPrimary.isEmpty()) {
        // Monitors seldom change between grabs: the rectangle the primary
        // monitor had at the last grab is read along with the questions that
        // find the primary monitor now, in one wait for the server. Should the
        // answer differ, that read is dropped and the right one made.
        const PrimaryQuestions asked = askPrimary();
        PendingRead guess = askRead(m_lastPrimary);
        const QRect primary = answerPrimary(asked);
        {
            // The guess is collected even when the monitor has changed, since its reply has to be
            // taken off the connection. The inner block lets the dropped picture go before grab()
            // takes memory for the new one.
            std::optional<Bitmap> bitmap = collectRead(guess);
            if (bitmap && primary == m_lastPrimary)
                return withPalette(std::move(*bitmap));
        }
        m_lastPrimary = primary;
        return grab(primary);
    }
    m_lastPrimary = primaryMonitor();
    return grab(m_lastPrimary);
}

void XcbScreen::prepareFirstGrab()
{
    // Without a pool there is no segment to warm up. The rectangle found below also lets the first
    // real grab send its read along with its questions.
    if (!m_lastPrimary.isEmpty() || !m_shmPool)
        return;
    // A new segment of a 3840 x 2160 screen costs more than the read itself:
    // 33 MB for this process to map and the server to attach and fault in.
    m_lastPrimary = primaryMonitor();
    try {
        if (!m_lastPrimary.isEmpty())
            (void)read(m_lastPrimary);
    } catch (const PlatformError&) {
        // The real grab asks again and reports it.
    }
}

// grab() and grabPrimaryMonitor() finish here because read() gives an indexed bitmap without its
// colours. Other formats carry the colours in the pixels and pass unchanged.
Bitmap XcbScreen::withPalette(Bitmap bitmap) const
{
    if (m_format != PixelFormat::Indexed8)
        return bitmap;
    QImage pixels = bitmap.image();
    pixels.setColorTable(m_palette);
    return Bitmap::adopt(pixels, m_format);
}

std::optional<Bitmap> XcbScreen::read(const QRect& rect)
{
    PendingRead pending = askRead(rect);
    return collectRead(pending);
}

XcbScreen::PendingRead XcbScreen::askRead(const QRect& rect)
{
    PendingRead pending;
    pending.rect = rect;
    // Where the system has no shared memory to give just now, this read goes
    // the plain way, with the same pixels; the next one tries again.
    const int stride = bytesPerLine(rect.width());
    const std::optional<ShmSegmentPool::Segment> segment =
        m_shmPool ? m_shmPool->take(size_t(stride) * size_t(rect.height())) : std::nullopt;
    pending.shared = segment.has_value();
    if (segment) {
        // The segment goes back to the pool with the last copy of the image,
        // also when the read fails.
        pending.pixels = m_shmPool->wrap(*segment, rect.width(), rect.height(), stride, storageFormat(m_format));
        // The server writes into the segment after this call has returned, so pending.pixels keeps
        // hold of it, and its contents mean nothing until collectRead() has the reply.
        pending.sequence = xcb_shm_get_image(m_connection, m_screen->root, int16_t(rect.x()), int16_t(rect.y()),
                                             uint16_t(rect.width()), uint16_t(rect.height()), ~0u,
                                             XCB_IMAGE_FORMAT_Z_PIXMAP, segment->xid, 0)
                               .sequence;
    } else {
        pending.sequence = xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, int16_t(rect.x()),
                                         int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()), ~0u)
                               .sequence;
    }
    return pending;
}

std::optional<Bitmap> XcbScreen::collectRead(PendingRead& pending)
{
    const QRect& rect = pending.rect;
    xcb_generic_error_t* error = nullptr;
    if (pending.shared) {
        // This reply carries no pixels: its arrival says that the server has finished writing them
        // into the segment. They are then moved out, so a PendingRead can be collected only once.
        auto reply = xcbReply(xcb_shm_get_image_reply(m_connection, {pending.sequence}, &error));
        std::free(error);
        if (!reply)
            return std::nullopt;
        return Bitmap::adopt(std::move(pending.pixels), m_format);
    }
    // Held as a plain pointer because the QImage below takes it over; until then, each way out has
    // to free it by hand.
    xcb_get_image_reply_t* reply = xcb_get_image_reply(m_connection, {pending.sequence}, &error);
    std::free(error);
    if (!reply)
        return std::nullopt;
    const int stride = bytesPerLine(rect.width());
    // The image uses the reply in place, so a short one would be read past its end. At 1920 x 1080
    // and 32 bits per pixel a row is 7680 bytes, and 8294400 are needed.
    if (xcb_get_image_data_length(reply) < stride * rect.height()) {
        const int length = xcb_get_image_data_length(reply);
        std::free(reply);
        throw PlatformError(texts::screenNotRead(
            QStringLiteral("GetImage gave %1 bytes for %2 x %3 pixels").arg(length).arg(rect.width()).arg(rect.height())));
    }
    // The reply is the bitmap's storage: freed with the last copy of the image.
    QImage pixels(xcb_get_image_data(reply), rect.width(), rect.height(), stride, storageFormat(m_format),
                  [](void* data) { std::free(data); }, reply);
    return Bitmap::adopt(std::move(pixels), m_format);
}

} // namespace platform
