#pragma once

#include <QString>

namespace platform {

// Where the program's screen pictures come from.
enum class SourceKind {
    None,       // no screen to read (Qt's offscreen platform): every grab fails with a message
    X11,        // the X server's own pixels (XcbScreen)
    Wayland,    // a Wayland desktop: its screen copy where the compositor offers it, else the portal
    Screencopy, // the wlroots screen copy, and nothing else
    Portal,     // the desktop portal's screenshot, and nothing else
    Screencast, // one frame of the desktop portal's screen cast, and nothing else
};

// The choice, made once at start-up: `forced` is the value of
// PINTRAVO_SCREEN_SOURCE (x11, screencopy, portal or screencast; empty: choose), the rest
// what Qt runs on. In a Wayland session the X server is XWayland, whose root
// window holds no pixels of native Wayland windows, so Qt on XWayland reads the
// screen through the compositor as well. Throws PlatformError for a `forced`
// value it does not know.
SourceKind chooseSourceKind(const QString& forced, const QString& qtPlatform, bool xServerIsXwayland);

} // namespace platform
