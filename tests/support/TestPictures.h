#pragma once

#include "graphics/Bitmap.h"

#include <QSize>

// The tests' one picture (tests/support/picture_check.py draws the same one for
// the end-to-end scripts, with seed 0). Colour of pixel (x, y), each channel
// taken modulo 256:
//   red   7x + 3y + seed
//   green 2x + 5y + 40 + 3 seed
//   blue  3 (x XOR y) + seed
// Red alone tells every pixel from its four neighbours (they differ by 7 or 3),
// so any shift, scaling or mix-up of rows shows; the XOR gives hard edges
// everywhere.
QRgb patternColour(int x, int y, int seed = 0);

// The picture in `format`. True-colour layouts hold the colours above, as
// exactly as the layout can. Indexed layouts get a colour table of their own
// (unlike any default palette) whose entries all appear.
platform::Bitmap patternBitmap(QSize size, platform::PixelFormat format = platform::PixelFormat::Xrgb32, int seed = 0);
