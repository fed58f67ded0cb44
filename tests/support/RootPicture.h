#pragma once

#include "TestPictures.h"
#include "graphics/Bitmap.h"

#include <QPoint>

// Makes `picture` (in the display's own layout) the root window's background at
// `at`, pixel for pixel, and waits until the server shows it.
void showOnRoot(const platform::Bitmap& picture, QPoint at = QPoint(0, 0));
