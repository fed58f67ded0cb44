#pragma once

#include "session/Desktop.h"
#include "session/SessionFacts.h"

namespace platform {

// The wlroots screen copy (ScreencopyScreen), and the desktop portal (PortalScreen).
ScreenSourceMaker screencopyScreenSource();
ScreenSourceMaker portalScreenSource();
// One frame of the desktop's screen cast (ScreencastScreen), its restore token
// kept under the program's desktop id.
ScreenSourceMaker screencastScreenSource();

// A Wayland desktop with nothing of its own to add (weston, or one the program
// does not know): its screen copy where the compositor offers one, else the
// desktop portal.
class WaylandDesktop : public Desktop {
public:
    static bool runsIn(const SessionFacts& facts) { return facts.isWaylandSession(); }
    WaylandDesktop(const SessionFacts& facts, std::unique_ptr<WindowSystem> windows);
    QString name() const override { return QStringLiteral("Wayland"); }

protected:
    QList<ScreenSourceMaker> offeredScreenSources() const override;

private:
    bool m_offersScreencopy;
};

} // namespace platform
