/*
 * Draws the picture over black into a pixmap as large as the screen and makes that the root's
 * background, on a connection of its own.
 */
#include "RootPicture.h"

#include <cstdlib>
#include <stdexcept>
#include <xcb/xcb.h>

void showOnRoot(const platform::Bitmap& picture, QPoint at)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        throw std::runtime_error("no X display");
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, screen->width_in_pixels, screen->height_in_pixels);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t black = screen->black_pixel;
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &black);
    const xcb_rectangle_t all{0, 0, screen->width_in_pixels, screen->height_in_pixels};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);

    // Row bands that fit in one request.
    const QImage& pixels = picture.image();
    // The limit counts 4-byte units, and the 64 bytes taken off leave room for the request's
    // header: 65535 units give 262076 bytes, or 34 rows of 7680 bytes.
    const uint32_t maxBytes = xcb_get_maximum_request_length(c) * 4 - 64;
    const int rowsPerRequest = qMax<int>(1, int(maxBytes / uint32_t(pixels.bytesPerLine())));
    for (int y = 0; y < pixels.height(); y += rowsPerRequest) {
        const int rows = qMin(rowsPerRequest, pixels.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(pixels.width()), uint16_t(rows), int16_t(at.x()),
                      int16_t(at.y() + y), 0, screen->root_depth, uint32_t(pixels.bytesPerLine() * rows),
                      pixels.constScanLine(y));
    }
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
    // Setting a background paints nothing by itself; width and height 0 clear to the window's far
    // edges.
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    xcb_free_gc(c, gc);
    // Only the id goes: the server keeps the pixmap while the background uses it.
    xcb_free_pixmap(c, pixmap);
    // The reply comes after the earlier requests are handled, so the picture is up before the
    // connection closes.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}
