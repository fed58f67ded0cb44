#pragma once

#include "OutputLayout.h"

#include <QImage>

namespace platform {

// The part of a desktop portal's screenshot that shows output `index` of
// `outputs`, at that output's size in device pixels. The screenshot spans the
// whole layout at one scale of its own (the portal picks it), so the output's
// logical rectangle is scaled into it; should that part differ from the
// output's device size (a desktop that saves at another scale), it is scaled
// to it, so that the picture still lies pixel on pixel over the screen. With no
// outputs known, the whole screenshot.
QImage outputPart(const QImage& screenshot, const QList<OutputInfo>& outputs, int index);

// The largest picture a portal may hand back for `outputs`: twice the whole
// layout at the largest output scale, on each side, which leaves room for a
// portal that saves at a scale of its own. A picture beyond it is no
// screenshot of this desktop and is not decoded. With no outputs known,
// the largest screen a graphics card drives today, on each side.
QSize largestPortalPicture(const QList<OutputInfo>& outputs);

} // namespace platform
