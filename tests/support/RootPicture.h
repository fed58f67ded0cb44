#pragma once

#include "graphics/Bitmap.h"

#include <QPoint>

// Test pictures on a real X server.

// A picture in `format` whose pixels all differ from their neighbours, so that
// any shift, scaling or conversion shows.
platform::Bitmap patternBitmap(QSize size, platform::PixelFormat format, int seed = 0);

// Makes `picture` (in the display's own layout) the root window's background at
// `at`, pixel for pixel, and waits until the server shows it.
void showOnRoot(const platform::Bitmap& picture, QPoint at = QPoint(0, 0));
