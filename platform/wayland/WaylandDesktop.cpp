#include "WaylandDesktop.h"

#include "PortalScreen.h"
#include "ScreencastFirstScreen.h"
#include "ScreencastScreen.h"
#include "ScreencopyScreen.h"
#include "Texts.h"
#include "screen/NoScreen.h"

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

namespace {

std::unique_ptr<ScreencastScreen> makeScreencastScreen()
{
    return std::make_unique<ScreencastScreen>(RestoreToken(restoreTokenFile(QGuiApplication::desktopFileName())));
}

} // namespace

ScreenSourceMaker screencastScreenSource()
{
    return {QStringLiteral("screencast"), [] { return makeScreencastScreen(); }};
}

ScreenSourceMaker screencastFirstScreenSource()
{
    return {QStringLiteral("screencast"), [] {
                return std::make_unique<ScreencastFirstScreen>(makeScreencastScreen(), std::make_unique<PortalScreen>());
            }};
}

WaylandDesktop::WaylandDesktop(const SessionFacts& facts, std::unique_ptr<WindowSystem> windows)
    : Desktop(std::move(windows))
    , m_offersScreencopy(facts.compositorOffers("zwlr_screencopy_manager_v1"))
    , m_screenshotService(facts.compositorScreenshotService)
{
}

QList<ScreenSourceMaker> WaylandDesktop::offeredScreenSources() const
{
    // The screen copy reads the output directly; the portal may ask the user
    // and goes through a file.
    if (m_offersScreencopy)
        return {screencopyScreenSource(), portalScreenSource()};
    if (portalTakesScreenshots())
        return {portalScreenSource()};
    // Weston: a portal there has nobody to take its screenshots and may never
    // answer; better said at the first capture than after the portal's wait.
    return {{QStringLiteral("none"), [] { return std::make_unique<NoScreen>(texts::noScreenshotRoute(texts::noScreenCopy())); }}};
}


} // namespace platform
