#pragma once

#include <QImage>

namespace platform {

// The pixel layouts a bitmap can have: those of the displays the program runs on.
// Indexed layouts (1, 4, 8 bits) are stored one byte per pixel with a colour
// table of 2, 16 or 256 entries; the bits per pixel decide how they are written.
enum class PixelFormat {
    Indexed1,
    Indexed4,
    Indexed8,
    Rgb555,   // 16 bits: x rrrrr ggggg bbbbb
    Rgb565,   // 16 bits: rrrrr gggggg bbbbb
    Bgr24,    // 24 bits: bytes blue, green, red
    Xrgb32,   // 32 bits: bytes blue, green, red, unused
};

int bitsPerPixel(PixelFormat format);
bool isIndexed(PixelFormat format);
QImage::Format storageFormat(PixelFormat format);

} // namespace platform
