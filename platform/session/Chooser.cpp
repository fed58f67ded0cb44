// The one place that knows every desktop and windowing system the program
// runs on. A new desktop is a folder of its own and a line in `desktops`.
#include "Chooser.h"

#include "Texts.h"
#include "core/PlatformError.h"
#include "gnome/GnomeDesktop.h"
#include "kde/KdeDesktop.h"
#include "offscreen/OffscreenDesktop.h"
#include "wayland/CompositorGlobals.h"
#include "wayland/PortalScreen.h"
#include "wayland/DataControlKeeper.h"
#include "wayland/WaylandDesktop.h"
#include "wayland/WaylandWindows.h"
#include "wayland/WlrootsDesktop.h"
#include "x11/QtConnection.h"
#include "x11/X11Desktop.h"
#include "x11/X11Windows.h"
#include "x11/XwaylandCheck.h"

#include <QGuiApplication>
#include <QImage>

namespace platform {

namespace {

struct DesktopEntry {
    bool (*runsIn)(const SessionFacts&);
    std::unique_ptr<Desktop> (*make)(const SessionFacts&, std::unique_ptr<WindowSystem>);
};

template <typename T>
std::unique_ptr<Desktop> make(const SessionFacts& facts, std::unique_ptr<WindowSystem> windows)
{
    return std::make_unique<T>(facts, std::move(windows));
}

// The first that recognises the session is taken: the desktops known by name
// before those known by what the compositor offers, and the catch-alls last.
const DesktopEntry desktops[] = {
    {&X11Desktop::runsIn, &make<X11Desktop>},
    {&GnomeDesktop::runsIn, &make<GnomeDesktop>},
    {&KdeDesktop::runsIn, &make<KdeDesktop>},
    {&WlrootsDesktop::runsIn, &make<WlrootsDesktop>},
    {&WaylandDesktop::runsIn, &make<WaylandDesktop>},
    {&OffscreenDesktop::runsIn, &make<OffscreenDesktop>},
};

std::unique_ptr<WindowSystem> windowSystemFor(const SessionFacts& facts)
{
    if (facts.qtPlatform == QLatin1String("xcb"))
        return std::make_unique<X11Windows>();
    if (facts.qtPlatform.startsWith(QLatin1String("wayland")))
        return std::make_unique<WaylandWindows>(facts.compositorOffers("zwlr_data_control_manager_v1"),
                                                WlrootsDesktop::runsIn(facts));
    return std::make_unique<OffscreenWindows>();
}

// Every source the variable can force, on any desktop.
QList<ScreenSourceMaker> forceableSources()
{
    return {x11ScreenSource(), screencopyScreenSource(), portalScreenSource(), screencastScreenSource()};
}

std::unique_ptr<Desktop>& chosen()
{
    static std::unique_ptr<Desktop> desktop;
    return desktop;
}

QString& sourceVariable()
{
    static QString name;
    return name;
}

} // namespace

SessionFacts readSessionFacts(const QString& screenSourceVariable)
{
    SessionFacts facts;
    facts.qtPlatform = QGuiApplication::platformName();
    if (facts.qtPlatform == QLatin1String("xcb")) {
        xcb_connection_t* x11 = qtXcbConnection();
        facts.xServerIsXwayland = x11 && isXwayland(x11);
    }
    facts.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    facts.kdeSessionVersion = qEnvironmentVariableIntValue("KDE_SESSION_VERSION");
    if (facts.isWaylandSession()) {
        facts.compositorGlobals = compositorGlobals();
        facts.compositorScreenshotService = portalCanTakeScreenshots();
    }
    facts.screenSourceVariable = screenSourceVariable;
    if (!screenSourceVariable.isEmpty())
        facts.forcedScreenSource = qEnvironmentVariable(qPrintable(screenSourceVariable));
    return facts;
}

std::unique_ptr<Desktop> chooseDesktop(const SessionFacts& facts)
{
    std::optional<ScreenSourceMaker> forced;
    if (!facts.forcedScreenSource.isEmpty()) {
        QStringList known;
        for (const ScreenSourceMaker& source : forceableSources()) {
            if (source.name == facts.forcedScreenSource)
                forced = source;
            known.append(source.name);
        }
        if (!forced)
            throw PlatformError(texts::unknownScreenSource(facts.screenSourceVariable, facts.forcedScreenSource, known));
    }
    for (const DesktopEntry& entry : desktops) {
        if (!entry.runsIn(facts))
            continue;
        std::unique_ptr<Desktop> desktop = entry.make(facts, windowSystemFor(facts));
        desktop->setPortalBindsShortcuts(facts.portalBindsShortcuts());
        if (forced)
            desktop->forceScreenSource(*forced);
        return desktop;
    }
    return nullptr; // not reached: the last entry takes every session
}

Desktop& desktop()
{
    std::unique_ptr<Desktop>& desktop = chosen();
    if (!desktop)
        desktop = chooseDesktop(readSessionFacts(sourceVariable()));
    return *desktop;
}

std::unique_ptr<WindowSystem> qtWindowSystem()
{
    // Only Qt's platform: the compositor is not asked what it offers, which
    // the windowing system needs only for a clipboard keeper.
    SessionFacts facts;
    facts.qtPlatform = QGuiApplication::platformName();
    return windowSystemFor(facts);
}

void setDesktop(std::unique_ptr<Desktop> desktop)
{
    chosen() = std::move(desktop);
}

void setScreenSourceVariable(const QString& name)
{
    sourceVariable() = name;
}

int serveKeptClipboard(const QString& claim, const QImage& picture, int argc, char** argv)
{
    if (claim == QLatin1String("wayland"))
        return serveClipboardOnWayland(picture);
    return serveClipboardOnX(picture, claim, argc, argv);
}

} // namespace platform
