#pragma once

#include "wayland/WaylandDesktop.h"

namespace platform {

// KDE Plasma (KWin): no wlroots screen copy, so the desktop portal reads the
// screen.
class KdeDesktop : public WaylandDesktop {
public:
    static bool runsIn(const SessionFacts& facts)
    {
        return facts.isWaylandSession() && facts.desktopIs(QStringLiteral("KDE"));
    }
    using WaylandDesktop::WaylandDesktop;
    QString name() const override { return QStringLiteral("KDE Plasma"); }
};

} // namespace platform
