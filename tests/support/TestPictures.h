#pragma once

#include "graphics/Bitmap.h"

#include <QImage>
#include <cstdint>

// A bitmap in `format` with smooth gradients, hard edges and noise, written
// through its raw storage so that every stored bit takes part: the unused
// byte of a 32-bit pixel is not 0xff, indices run over the whole colour table
// (whose colours differ from any default palette).
inline platform::Bitmap variedBitmap(QSize size, platform::PixelFormat format, uint32_t seed = 1)
{
    using platform::PixelFormat;
    uint32_t state = seed * 2654435761u + 12345u;
    auto noise = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 24;
    };
    auto channel = [&](int x, int y, int c) {
        const int smooth = (x * (3 + c) + y * (5 - c)) & 0xff;
        const bool edge = ((x / 7) + (y / 5)) % 3 == 0;
        return (edge ? 255 - smooth : smooth) ^ int(noise() & 0x1f);
    };

    QImage pixels(size, platform::storageFormat(format));
    if (platform::isIndexed(format)) {
        const int entries = 1 << platform::bitsPerPixel(format);
        QList<QRgb> colours;
        for (int i = 0; i < entries; ++i)
            colours.append(qRgb((i * 37 + 11) & 0xff, (i * 91 + 200) & 0xff, (255 - i * 53) & 0xff));
        pixels.setColorTable(colours);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                pixels.scanLine(y)[x] = uchar((channel(x, y, 0) + x) % entries);
        return platform::Bitmap::adopt(pixels, format);
    }
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = pixels.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const uint32_t r = uint32_t(channel(x, y, 0)), g = uint32_t(channel(x, y, 1)), b = uint32_t(channel(x, y, 2));
            switch (format) {
            case PixelFormat::Xrgb32:
                reinterpret_cast<uint32_t*>(row)[x] = (noise() << 24) | r << 16 | g << 8 | b;
                break;
            case PixelFormat::Bgr24:
                row[3 * x] = uchar(b);
                row[3 * x + 1] = uchar(g);
                row[3 * x + 2] = uchar(r);
                break;
            case PixelFormat::Rgb565:
                reinterpret_cast<uint16_t*>(row)[x] = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
                break;
            case PixelFormat::Rgb555:
                reinterpret_cast<uint16_t*>(row)[x] = uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
                break;
            default:
                break;
            }
        }
    }
    return platform::Bitmap::adopt(pixels, format);
}
