#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// What the program learns of the session at start-up, from which its desktop
// is chosen.
struct SessionFacts {
    // The platform Qt runs on (xcb, wayland, wayland-egl, offscreen, ...).
    QString qtPlatform;
    // With Qt on xcb: the X server is XWayland, the X server of a Wayland
    // session, whose root window holds no pixels of native Wayland windows.
    bool xServerIsXwayland = false;
    // XDG_CURRENT_DESKTOP: the desktop's names, colon-separated (GNOME, KDE,
    // sway, ubuntu:GNOME, ...).
    QString currentDesktop;
    // In a Wayland session: the interfaces the compositor offers (its
    // registry's globals); empty where it could not be reached.
    QStringList compositorGlobals;
    // In a Wayland session: the compositor's own screenshot service (GNOME
    // Shell's, KWin's), which the desktop portal's backends ask where there
    // is no screen copy, is on the session bus.
    bool compositorScreenshotService = false;
    // KDE_SESSION_VERSION: Plasma's major version (5, 6) in a Plasma session,
    // on X11 or Wayland; 0 elsewhere.
    int kdeSessionVersion = 0;
    // The variable that forces a screen source, and its value (empty: choose).
    QString screenSourceVariable;
    QString forcedScreenSource;

    // Qt on Wayland, or on the XWayland of a Wayland session.
    bool isWaylandSession() const;
    // Whether XDG_CURRENT_DESKTOP names `desktop` among its names.
    bool desktopIs(const QString& desktop) const;
    bool compositorOffers(const char* interface) const;
    // Whether the desktop portal's global shortcuts bind the program's keys.
    // Not Plasma 5's: its backend takes a session's shortcuts only from an
    // option of CreateSession that the portal does not pass on, and answers
    // BindShortcuts by opening System Settings' shortcuts page, so that every
    // start would open System Settings and bind nothing.
    bool portalBindsShortcuts() const;
};

} // namespace platform
