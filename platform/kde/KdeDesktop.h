#pragma once

#include "wayland/WaylandDesktop.h"

namespace platform {

// KDE Plasma (KWin): no wlroots screen copy; KWin hands over the screen
// itself (KwinScreen), and where it refuses the program, the desktop portal
// reads it.
class KdeDesktop : public WaylandDesktop {
public:
    static bool runsIn(const SessionFacts& facts)
    {
        return facts.isWaylandSession() && facts.desktopIs(QStringLiteral("KDE"));
    }
    using WaylandDesktop::WaylandDesktop;
    QString name() const override { return QStringLiteral("KDE Plasma"); }

protected:
    // The portal's KDE backend asks KWin for the picture.
    bool portalTakesScreenshots() const override { return true; }
    QList<ScreenSourceMaker> offeredScreenSources() const override;
};

} // namespace platform
