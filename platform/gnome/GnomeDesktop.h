#pragma once

#include "wayland/WaylandDesktop.h"

namespace platform {

// GNOME Shell (mutter): no wlroots screen copy. One frame of its screen cast
// reads the screen, many times quicker than its screenshot through the
// desktop portal and asking the user once; the portal's screenshot stays for
// when the cast is not offered or fails.
class GnomeDesktop : public WaylandDesktop {
public:
    static bool runsIn(const SessionFacts& facts)
    {
        return facts.isWaylandSession() && facts.desktopIs(QStringLiteral("GNOME"));
    }
    using WaylandDesktop::WaylandDesktop;
    QString name() const override { return QStringLiteral("GNOME"); }

protected:
    QList<ScreenSourceMaker> offeredScreenSources() const override;
};

} // namespace platform
