/*
 * Accepts sessions where Qt runs on xcb without XWayland; the screen source is a name and a
 * function, so XcbScreen connects only when that is called.
 */
#include "X11Desktop.h"

#include "XcbScreen.h"

namespace platform {

ScreenSourceMaker x11ScreenSource()
{
    return {QStringLiteral("x11"), [] { return std::make_unique<XcbScreen>(); }};
}

bool X11Desktop::runsIn(const SessionFacts& facts)
{
    return facts.qtPlatform == QLatin1String("xcb") && !facts.xServerIsXwayland;
}

X11Desktop::X11Desktop(const SessionFacts&, std::unique_ptr<WindowSystem> windows)
    : Desktop(std::move(windows))
{
}

} // namespace platform
