#pragma once

#include "core/PixelFormat.h"

#include <QImage>
#include <QRect>

namespace platform {

// A device-dependent bitmap: pixels in one of the display's layouts, with a width
// and a height. A new bitmap is white once both sides are positive; a bitmap with
// a zero side holds no pixels (an empty picture, which is no error). The layout
// is always given: the display's own is what the screen source tells
// (screen().pixelFormat()).
//
// Copies share their pixel storage until one of them is written (QImage's
// implicit sharing), so handing a bitmap over "by copying" costs nothing.
class Bitmap {
public:
    Bitmap(); // 0 × 0: no pixels, so its layout (32 bits) matters to nothing
    Bitmap(int width, int height, PixelFormat format, const QList<QRgb>& palette = {});

    // Adopts pixels that are already in `format` (a screen grab) without copying
    // or converting them. Indexed layouts need a Format_Indexed8 image.
    static Bitmap adopt(QImage pixels, PixelFormat format);

    int width() const { return m_size.width(); }
    int height() const { return m_size.height(); }
    QSize size() const { return m_size; }
    bool isEmpty() const { return width() <= 0 || height() <= 0; }
    PixelFormat format() const { return m_format; }
    int bitsPerPixel() const { return platform::bitsPerPixel(m_format); }
    QList<QRgb> palette() const { return m_pixels.colorTable(); }

    // The stored pixels, for painting and encoding.
    const QImage& image() const { return m_pixels; }
    QRgb pixelColor(int x, int y) const { return m_pixels.pixel(x, y); }
    bool sharesPixelsWith(const Bitmap& other) const;

    // One block copy, plain source copy, no scaling: the pixels of `source` under
    // `sourceRect` land with their top-left corner at `destination`. Only what lies
    // inside both bitmaps is copied; everything else is left as it was.
    void copyRect(QPoint destination, const Bitmap& source, const QRect& sourceRect);

    // A new bitmap of `rect`'s size and this bitmap's layout, white, holding this
    // bitmap's pixels where `rect` lies over them.
    Bitmap cut(const QRect& rect) const;

private:
    QImage m_pixels;      // null while a side is zero
    QSize m_size;
    PixelFormat m_format;
};

} // namespace platform
