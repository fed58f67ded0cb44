#pragma once

#include "WaylandDesktop.h"

namespace platform {

// A wlroots compositor (sway, Hyprland, river, Wayfire, labwc), known by the
// wlroots screen copy it offers.
class WlrootsDesktop : public WaylandDesktop {
public:
    static bool runsIn(const SessionFacts& facts)
    {
        return facts.isWaylandSession() && facts.compositorOffers("zwlr_screencopy_manager_v1");
    }
    using WaylandDesktop::WaylandDesktop;
    QString name() const override { return QStringLiteral("wlroots"); }
};

} // namespace platform
