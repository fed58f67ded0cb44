#pragma once

#include <QStringList>

namespace platform {

// The interfaces the Wayland compositor on $WAYLAND_DISPLAY offers (its
// registry's globals), asked on a short connection of the program's own;
// empty when none can be reached.
QStringList compositorGlobals();

} // namespace platform
