#pragma once

#include "session/Desktop.h"
#include "session/SessionFacts.h"

namespace platform {

// The X server's own pixels (XcbScreen).
ScreenSourceMaker x11ScreenSource();

// An X session: Qt on an X server that is not a Wayland compositor's XWayland.
class X11Desktop : public Desktop {
public:
    static bool runsIn(const SessionFacts& facts);
    X11Desktop(const SessionFacts& facts, std::unique_ptr<WindowSystem> windows);
    QString name() const override { return QStringLiteral("X11"); }

protected:
    QList<ScreenSourceMaker> offeredScreenSources() const override { return {x11ScreenSource()}; }
};

} // namespace platform
