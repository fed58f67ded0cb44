#include "WaylandDesktop.h"

#include "PortalScreen.h"
#include "ScreencastScreen.h"
#include "ScreencopyScreen.h"

#include <QGuiApplication>

namespace platform {

ScreenSourceMaker screencopyScreenSource()
{
    return {QStringLiteral("screencopy"), [] { return std::make_unique<ScreencopyScreen>(); }};
}

ScreenSourceMaker portalScreenSource()
{
    return {QStringLiteral("portal"), [] { return std::make_unique<PortalScreen>(); }};
}

ScreenSourceMaker screencastScreenSource()
{
    return {QStringLiteral("screencast"), [] {
                return std::make_unique<ScreencastScreen>(RestoreToken(restoreTokenFile(QGuiApplication::desktopFileName())));
            }};
}

WaylandDesktop::WaylandDesktop(const SessionFacts& facts, std::unique_ptr<WindowSystem> windows)
    : Desktop(std::move(windows))
    , m_offersScreencopy(facts.compositorOffers("zwlr_screencopy_manager_v1"))
{
}

QList<ScreenSourceMaker> WaylandDesktop::offeredScreenSources() const
{
    // The screen copy reads the output directly; the portal may ask the user
    // and goes through a file.
    if (m_offersScreencopy)
        return {screencopyScreenSource(), portalScreenSource()};
    return {portalScreenSource()};
}

} // namespace platform
