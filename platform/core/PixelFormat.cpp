/*
 * Maps each pixel layout to its nominal bit depth and to the QImage format that holds it, two
 * tables that must grow together when a layout is added.
 */
#include "PixelFormat.h"

namespace platform {

int bitsPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Indexed1: return 1;
    case PixelFormat::Indexed4: return 4;
    case PixelFormat::Indexed8: return 8;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: return 16;
    case PixelFormat::Bgr24: return 24;
    case PixelFormat::Xrgb32: return 32;
    }
    // Reached only by a value outside the enumerators, which counts as 32 bits in step with
    // storageFormat's fallback.
    return 32;
}

bool isIndexed(PixelFormat format)
{
    return bitsPerPixel(format) <= 8;
}

QImage::Format storageFormat(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Indexed1:
    case PixelFormat::Indexed4:
    case PixelFormat::Indexed8: return QImage::Format_Indexed8;
    case PixelFormat::Rgb555: return QImage::Format_RGB555;
    case PixelFormat::Rgb565: return QImage::Format_RGB16;
    case PixelFormat::Bgr24: return QImage::Format_BGR888;
    case PixelFormat::Xrgb32: return QImage::Format_RGB32;
    }
    return QImage::Format_RGB32;
}

} // namespace platform
