#pragma once

#include "Bitmap.h"

#include <QByteArray>
#include <QString>

namespace platform {

// The Windows bitmap file of `bitmap`, uncompressed, at the bitmap's own bits
// per pixel: file header (14 bytes), information header (40 bytes), a colour
// table of 2^bpp entries at 8 bits per pixel and fewer, then the rows bottom-up,
// each padded to 4 bytes with zeros. 16-bit pixels are written as 5-5-5 whatever
// the bitmap's own 16-bit layout; the unused fourth byte of a 32-bit pixel is 0.
// An empty bitmap gives no bytes at all.
QByteArray bmpFileBytes(const Bitmap& bitmap);

// Writes `bitmap` as a BMP file in one block (see writeFileSafely). An empty
// bitmap writes nothing.
void saveBmpFile(const Bitmap& bitmap, const QString& fileName);

} // namespace platform
