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

// What the screen shows while a selection band frames `band` over `picture`:
// the picture, with the two pixels along each inside edge of the band mixed
// NOT(blue XOR pixel).
platform::Bitmap withBand(const platform::Bitmap& picture, const QRect& band);
