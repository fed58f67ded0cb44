#pragma once

#include "OutputLayout.h"

#include <QDateTime>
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

// Whether `file`, which the portal named in answer to a request sent at
// `requestedAt`, is a temporary file it made for that request, which the
// program may delete: a file of this user's, in the temporary folder, written
// since the request. Files anywhere else (GNOME saves screenshots into the
// user's Pictures folder) are the user's to keep.
bool isPortalTemporaryFile(const QString& file, const QDateTime& requestedAt);

} // namespace platform
