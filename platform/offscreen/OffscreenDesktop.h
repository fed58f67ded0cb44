#pragma once

#include "session/Desktop.h"
#include "session/SessionFacts.h"

namespace platform {

// Qt on a platform that shows no screen of a windowing system (offscreen, and
// any other that is neither X11 nor Wayland): nothing to read the screen from,
// and every grab fails with a clear message; Qt keeps the clipboard in the
// process.
class OffscreenDesktop : public Desktop {
public:
    static bool runsIn(const SessionFacts&) { return true; }
    OffscreenDesktop(const SessionFacts& facts, std::unique_ptr<WindowSystem> windows);
    QString name() const override { return QStringLiteral("none"); }

protected:
    QList<ScreenSourceMaker> offeredScreenSources() const override;

private:
    QString m_qtPlatform;
};

// The windows of such a platform: WindowSystem's defaults.
class OffscreenWindows : public WindowSystem {
public:
    QString name() const override { return QStringLiteral("offscreen"); }
};

} // namespace platform
