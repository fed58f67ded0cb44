#pragma once

class QImage;

namespace platform {

// The clipboard keeper's side on a Wayland compositor that offers the wlroots
// data control (sway and the other wlroots desktops, KDE Plasma): takes the
// selection through data control, which needs no input event of the keeper's,
// and serves `picture` as PNG, BMP and JPEG until another program takes the
// clipboard. Takes nothing when another program's selection has replaced the
// program's since it ended. Returns the exit status.
int serveClipboardOnWayland(const QImage& picture);

} // namespace platform
