#pragma once

#include <QString>

// The texts this folder's failures carry, in one place.
namespace platform::texts {

inline QString captureNeedsX11() { return QStringLiteral("Screen capture needs an X11 display"); }

} // namespace platform::texts
