#pragma once

#include "graphics/Bitmap.h"

#include <QImage>
#include <cstdint>

namespace platform {

// The QImage layout of pixels in the wl_shm format `shmFormat` (wl_shm's codes:
// 0 and 1 for ARGB/XRGB8888, DRM fourcc codes for the rest), or
// QImage::Format_Invalid for a layout the program does not read.
QImage::Format imageFormatOfShm(uint32_t shmFormat);

// An output's frame as the screen shows it, in the program's 32-bit layout:
// rows top to bottom (`yInverted`: the frame's rows run bottom up) and turned
// by the output's wl_output transform (the frame comes as the output's
// framebuffer holds it). A frame already in that layout, upright and not
// turned, is adopted as it is: its memory becomes the bitmap's storage.
Bitmap bitmapOfFrame(QImage frame, bool yInverted, int32_t transform);

} // namespace platform
