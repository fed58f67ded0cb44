#pragma once

#include "wayland/PortalScreen.h"

namespace platform {

// The screen of a KDE Plasma desktop: KWin hands over the primary output's
// pixels itself (org.kde.KWin.ScreenShot2), at the output's device
// resolution and without the pointer, which the desktop portal cannot leave
// out. KWin does so only for a program whose installed menu entry lists that
// interface under X-KDE-DBUS-Restricted-Interfaces and names the program's
// absolute path as its Exec; where it refuses, or no KWin answers on the bus,
// this and every later grab go through the desktop portal. The outputs'
// places and sizes are the portal screen's.
class KwinScreen : public PortalScreen {
public:
    // `kwinLimit`: how long KWin may take to hand over a picture.
    explicit KwinScreen(Layout layout = {}, std::chrono::milliseconds kwinLimit = std::chrono::seconds(10),
                        QDBusConnection bus = QDBusConnection::sessionBus());

    Bitmap grabPrimaryMonitor() override;

    // Whether grabs go to KWin (until it first refuses or is found missing).
    bool asksKwin() const { return m_asksKwin; }

private:
    std::chrono::milliseconds m_kwinLimit;
    QDBusConnection m_bus;
    bool m_asksKwin = true;
};

} // namespace platform
