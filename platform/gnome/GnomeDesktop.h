#pragma once

#include "wayland/WaylandDesktop.h"

namespace platform {

// GNOME Shell (mutter): no wlroots screen copy, so the desktop portal reads
// the screen.
class GnomeDesktop : public WaylandDesktop {
public:
    static bool runsIn(const SessionFacts& facts)
    {
        return facts.isWaylandSession() && facts.desktopIs(QStringLiteral("GNOME"));
    }
    using WaylandDesktop::WaylandDesktop;
    QString name() const override { return QStringLiteral("GNOME"); }

protected:
    // The portal's GNOME backend asks GNOME Shell for the picture.
    bool portalTakesScreenshots() const override { return true; }
};

} // namespace platform
