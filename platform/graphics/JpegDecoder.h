#pragma once

#include "Bitmap.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Decodes a JPEG picture (baseline or progressive, colour or greyscale) with
// libjpeg into a 24-bit bitmap. A picture the library cannot read raises
// PlatformError "JPEG error #N" with the library's message code; the process
// goes on.
// Warnings (a picture that ends early, stray bytes) are not failures: the
// library fills in what is missing and the picture is returned.
Bitmap decodeJpeg(const QByteArray& data);

// Reads a JPEG file (a path or a ":/" resource) and decodes it.
Bitmap loadJpegFile(const QString& path);

} // namespace platform
