#include "FramePixels.h"

#include <QTransform>

namespace platform {

namespace {

constexpr uint32_t fourcc(char a, char b, char c, char d)
{
    return uint32_t(uchar(a)) | uint32_t(uchar(b)) << 8 | uint32_t(uchar(c)) << 16 | uint32_t(uchar(d)) << 24;
}

// wl_output.transform
enum Transform : int32_t { Normal, Turned90, Turned180, Turned270, Flipped, Flipped90, Flipped180, Flipped270 };

} // namespace

QImage::Format imageFormatOfShm(uint32_t shmFormat)
{
    // The names give the bits of a little-endian word, highest first; QImage's
    // 32-bit formats name the word, its byte formats the bytes in memory.
    switch (shmFormat) {
    case 0: // ARGB8888: the screen is opaque, so its alpha is not read
    case 1: // XRGB8888
        return QImage::Format_RGB32;
    case fourcc('A', 'B', '2', '4'):
    case fourcc('X', 'B', '2', '4'):
        return QImage::Format_RGBX8888;
    case fourcc('R', 'G', '2', '4'): // RGB888: bytes blue, green, red
        return QImage::Format_BGR888;
    case fourcc('B', 'G', '2', '4'): // BGR888: bytes red, green, blue
        return QImage::Format_RGB888;
    case fourcc('R', 'G', '1', '6'):
        return QImage::Format_RGB16;
    case fourcc('X', 'R', '1', '5'):
        return QImage::Format_RGB555;
    case fourcc('A', 'R', '3', '0'):
    case fourcc('X', 'R', '3', '0'):
        return QImage::Format_RGB30;
    case fourcc('A', 'B', '3', '0'):
    case fourcc('X', 'B', '3', '0'):
        return QImage::Format_BGR30;
    default:
        return QImage::Format_Invalid;
    }
}

Bitmap bitmapOfFrame(QImage frame, bool yInverted, int32_t transform)
{
    if (yInverted)
        frame = frame.mirrored(false, true);
    if (transform != Normal) {
        // The framebuffer holds the picture turned the other way round: undo it.
        // A mirrored transform is a mirror image turned the other way round.
        QTransform undo;
        switch (transform) {
        case Turned90:
        case Flipped270: undo.rotate(90); break;
        case Turned180:
        case Flipped180: undo.rotate(180); break;
        case Turned270:
        case Flipped90: undo.rotate(-90); break;
        default: break;
        }
        if (transform >= Flipped)
            frame = frame.mirrored(true, false);
        frame = frame.transformed(undo);
    }
    return Bitmap::adopt(std::move(frame), PixelFormat::Xrgb32);
}

} // namespace platform
