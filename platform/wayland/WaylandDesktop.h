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
// The screen cast with the desktop portal for when it is not offered or
// fails (ScreencastFirstScreen), under the screen cast's name.
ScreenSourceMaker screencastFirstScreenSource();

// A Wayland desktop with nothing of its own to add (weston, or one the program
// does not know): its screen copy where the compositor offers one, else the
// desktop portal where the portal can take screenshots of it, else nothing:
// the first capture then says at once what the desktop lacks.
class WaylandDesktop : public Desktop {
public:
    static bool runsIn(const SessionFacts& facts) { return facts.isWaylandSession(); }
    WaylandDesktop(const SessionFacts& facts, std::unique_ptr<WindowSystem> windows);
    QString name() const override { return QStringLiteral("Wayland"); }

protected:
    QList<ScreenSourceMaker> offeredScreenSources() const override;
    // Whether the portal can take screenshots here without the screen copy:
    // where the compositor's own screenshot service is on the bus.
    virtual bool portalTakesScreenshots() const { return m_screenshotService; }

private:
    bool m_offersScreencopy;
    bool m_screenshotService;
};

} // namespace platform
