#pragma once

#include "Printers.h"
#include "graphics/Bitmap.h"

#include <QRect>
#include <QString>

// Where two pictures differ: empty when they hold the same colours at the same
// places; else the first differing pixel, as text for a failure message.
QString firstDifference(const platform::Bitmap& seen, const platform::Bitmap& expected);

// Like firstDifference, ignoring the pixels of `except`.
QString firstDifferenceOutside(const platform::Bitmap& seen, const platform::Bitmap& expected, const QRect& except);
