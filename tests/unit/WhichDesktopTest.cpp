// Which desktop the program takes for a session: the facts of the session in,
// the desktop, the windowing system of its windows, its screen sources and
// whether a clipboard keeper can serve there out.
#include "Printers.h"
#include "core/PlatformError.h"
#include "screen/ScreenSource.h"
#include "session/Chooser.h"

#include <gtest/gtest.h>

namespace {

using platform::SessionFacts;

// These lists stand in for the interfaces a compositor announces. Two names here matter to the
// expected results: with the screen copy manager the rows expect "screencopy" first, and with the
// data control manager they expect a keeper to serve even when the windows are Wayland ones.
const QStringList swayGlobals{QStringLiteral("wl_compositor"), QStringLiteral("zwlr_screencopy_manager_v1"),
                              QStringLiteral("zwlr_data_control_manager_v1")};
// No data control manager here, so the GNOME rows with Wayland windows expect no keeper, while the
// XWayland row with the same list expects one.
const QStringList mutterGlobals{QStringLiteral("wl_compositor"), QStringLiteral("gtk_shell1")};
const QStringList kwinGlobals{QStringLiteral("wl_compositor"), QStringLiteral("org_kde_plasma_shell"),
                              QStringLiteral("zwlr_data_control_manager_v1")};
const QStringList westonGlobals{QStringLiteral("wl_compositor"), QStringLiteral("weston_capture_v1")};

// An empty `forced` means no source is forced. The Plasma version is not set here: the shortcuts
// test writes it into its own copy of the facts.
SessionFacts facts(const char* qtPlatform, bool xwayland, const char* currentDesktop, const QStringList& globals,
                   const char* forced = "", bool screenshotService = false)
{
    SessionFacts f;
    f.qtPlatform = QString::fromUtf8(qtPlatform);
    f.xServerIsXwayland = xwayland;
    f.currentDesktop = QString::fromUtf8(currentDesktop);
    f.compositorGlobals = globals;
    f.screenSourceVariable = QStringLiteral("PINTRAVO_SCREEN_SOURCE");
    f.forcedScreenSource = QString::fromUtf8(forced);
    f.compositorScreenshotService = screenshotService;
    return f;
}

// Reads only the names and calls no maker, so no real screen source is opened. The order is kept,
// which lets the rows check which source comes first and which is the fallback.
QStringList sourceNames(const platform::Desktop& desktop)
{
    QStringList names;
    for (const platform::ScreenSourceMaker& source : desktop.screenSources())
        names.append(source.name);
    return names;
}

TEST(DesktopChoice, FollowsTheSessionAndTheVariable)
{
    struct Row {
        const char* what;
        SessionFacts facts;
        const char* desktop;
        const char* windows;
        // In the order they are offered. Where nothing can take the screen, the row expects a
        // single entry named "none", not an empty list.
        QStringList sources;
        bool keeper; // a clipboard keeper can serve after the program ends
    };
    const QStringList x11{QStringLiteral("x11")};
    const QStringList screencopyThenPortal{QStringLiteral("screencopy"), QStringLiteral("portal")};
    const QStringList portal{QStringLiteral("portal")};
    const QStringList kwinThenPortal{QStringLiteral("kwin"), QStringLiteral("portal")};
    const QStringList screencastThenPortal{QStringLiteral("screencast"), QStringLiteral("portal")};
    // The desktop and the windowing system are judged separately. "XWayland under sway" has Qt on
    // xcb but an X server that is XWayland, so the desktop is "wlroots" and the windows are "x11".
    // "GNOME on Xorg" names GNOME too, but its X server is a real one, so it counts as plain
    // "X11". A forced source replaces the whole list and leaves desktop, windows and keeper
    // unchanged.
    const Row rows[] = {
        {"an X session", facts("xcb", false, "", {}), "X11", "x11", x11, true},
        {"GNOME on Xorg", facts("xcb", false, "GNOME", {}), "X11", "x11", x11, true},
        {"XWayland under sway", facts("xcb", true, "sway", swayGlobals), "wlroots", "x11", screencopyThenPortal, true},
        {"XWayland under GNOME", facts("xcb", true, "GNOME", mutterGlobals), "GNOME", "x11", screencastThenPortal, true},
        {"XWayland under KDE", facts("xcb", true, "KDE", kwinGlobals), "KDE Plasma", "x11", kwinThenPortal, true},
        {"sway", facts("wayland", false, "sway", swayGlobals), "wlroots", "wayland", screencopyThenPortal, true},
        {"a wlroots desktop known by its screen copy", facts("wayland", false, "Hyprland", swayGlobals), "wlroots", "wayland", screencopyThenPortal, true},
        {"GNOME", facts("wayland", false, "ubuntu:GNOME", mutterGlobals), "GNOME", "wayland", screencastThenPortal, false},
        {"KDE Plasma", facts("wayland-egl", false, "KDE", kwinGlobals), "KDE Plasma", "wayland", kwinThenPortal, true},
        {"weston: no screen copy, nobody to take the portal's screenshots", facts("wayland", false, "weston", westonGlobals),
         "Wayland", "wayland", {QStringLiteral("none")}, false},
        {"a compositor out of reach", facts("wayland", false, "", {}), "Wayland", "wayland", {QStringLiteral("none")}, false},
        {"a compositor out of reach, GNOME Shell on the bus", facts("wayland", false, "", {}, "", true), "Wayland", "wayland", portal, false},
        {"offscreen", facts("offscreen", false, "", {}), "none", "offscreen", {QStringLiteral("none")}, false},
        {"x11 forced under sway", facts("wayland", false, "sway", swayGlobals, "x11"), "wlroots", "wayland", x11, true},
        {"screencopy forced on X", facts("xcb", false, "", {}, "screencopy"), "X11", "x11", {QStringLiteral("screencopy")}, true},
        {"portal forced on XWayland", facts("xcb", true, "sway", swayGlobals, "portal"), "wlroots", "x11", portal, true},
        {"screencast forced on GNOME", facts("wayland", false, "GNOME", mutterGlobals, "screencast"), "GNOME", "wayland",
         {QStringLiteral("screencast")}, false},
        {"portal forced on GNOME", facts("wayland", false, "GNOME", mutterGlobals, "portal"), "GNOME", "wayland", portal, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::unique_ptr<platform::Desktop> desktop = platform::chooseDesktop(row.facts);
        // The checks below dereference the pointer, so a null one must end the test here; the
        // remaining rows are then not run.
        ASSERT_TRUE(desktop);
        EXPECT_EQ(desktop->name(), QString::fromUtf8(row.desktop));
        EXPECT_EQ(desktop->windows().name(), QString::fromUtf8(row.windows));
        EXPECT_EQ(sourceNames(*desktop), row.sources);
        EXPECT_EQ(desktop->windows().keeperCanServeAfterExit(), row.keeper);
    }
}

// Plasma 5's portal opens System Settings for every BindShortcuts and binds
// nothing: there the program offers it no shortcuts, on X11 as on Wayland.
TEST(DesktopChoice, ThePortalIsOfferedShortcutsWhereItBindsThem)
{
    struct Row {
        const char* what;
        SessionFacts facts;
        // 0 stands for a session that tells no version.
        int kdeSessionVersion;
        bool offered;
    };
    // Only KDE together with version 5 is refused. Version 5 under GNOME still expects true, so
    // the number alone must not decide, and KDE with version 0 is treated like Plasma 6.
    const Row rows[] = {
        {"Plasma 5 on Wayland", facts("wayland", false, "KDE", kwinGlobals), 5, false},
        {"Plasma 5 on X11", facts("xcb", false, "KDE", {}), 5, false},
        {"Plasma 6", facts("wayland", false, "KDE", kwinGlobals), 6, true},
        {"KDE named, no Plasma version told", facts("wayland", false, "KDE", kwinGlobals), 0, true},
        {"GNOME", facts("wayland", false, "GNOME", mutterGlobals), 0, true},
        {"GNOME with a stray KDE_SESSION_VERSION", facts("wayland", false, "GNOME", mutterGlobals), 5, true},
        {"an X session", facts("xcb", false, "", {}), 0, true},
    };
    // Each row is copied because the table is const and the version still has to be written into
    // its facts.
    for (Row row : rows) {
        SCOPED_TRACE(row.what);
        row.facts.kdeSessionVersion = row.kdeSessionVersion;
        EXPECT_EQ(platform::chooseDesktop(row.facts)->portalBindsShortcuts(), row.offered);
    }
}

TEST(DesktopChoice, AnUnknownForcedSourceIsNamedWithTheKnownOnes)
{
    // Each value is close to a valid one or plausible: "X11" shows that case counts, " portal"
    // that spaces are not trimmed, and "grim" is simply not among the known names.
    for (const char* unknown : {"X11", "grim", " portal"}) {
        try {
            platform::chooseDesktop(facts("xcb", false, "", {}, unknown));
            // Reached only when nothing was thrown. The failure is not fatal, so the other values
            // are still tried.
            ADD_FAILURE() << "took '" << unknown << "'";
        } catch (const platform::PlatformError& error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("环境变量 PINTRAVO_SCREEN_SOURCE 的值“%1”无法识别，应为 x11、screencopy、portal 或 screencast。"
                                     "(PINTRAVO_SCREEN_SOURCE must be x11, screencopy, portal or screencast)")
                          .arg(QString::fromUtf8(unknown)));
        }
    }
}

// A source of a known size that stands in for a real one.
class SizedScreen : public platform::ScreenSource {
public:
    // The width serves as a mark: a test reads it back through virtualDesktop() to learn which
    // maker's source was taken.
    explicit SizedScreen(int width) : m_width(width) {}
    QRect primaryMonitor() override { return QRect(0, 0, m_width, 1); }
    QSize virtualDesktop() override { return QSize(m_width, 1); }
    platform::PixelFormat pixelFormat() override { return platform::PixelFormat::Xrgb32; }
    platform::Bitmap grab(const QRect&) override { return {}; }

private:
    int m_width;
};

// Offers what it is given, in that order.
class ListedDesktop : public platform::Desktop {
public:
    explicit ListedDesktop(QList<platform::ScreenSourceMaker> sources)
        : Desktop(nullptr)
        , m_sources(std::move(sources))
    {
    }
    QString name() const override { return QStringLiteral("listed"); }

protected:
    // Returns a copy, so the list can be asked for repeatedly.
    QList<platform::ScreenSourceMaker> offeredScreenSources() const override { return m_sources; }

private:
    QList<platform::ScreenSourceMaker> m_sources;
};

platform::ScreenSourceMaker failing(const char* name)
{
    // The throw happens when the maker is called, not when the list is built. The return type is
    // spelled out because a body that only throws would be deduced as void.
    return {QString::fromUtf8(name), []() -> std::unique_ptr<platform::ScreenSource> {
                throw platform::PlatformError(QStringLiteral("not here"));
            }};
}

platform::ScreenSourceMaker sized(const char* name, int width)
{
    // The width is captured by value, since the maker runs after this function has returned.
    return {QString::fromUtf8(name), [width] { return std::make_unique<SizedScreen>(width); }};
}

TEST(DesktopChoice, TheFirstSourceThatCanBeHadIsTakenAndAForcedOneHasNoStandIn)
{
    // The first maker throws, so the second is taken and the width is 2. A width of 3 would mean a
    // usable source had been passed over.
    ListedDesktop desktop({failing("screencopy"), sized("portal", 2), sized("spare", 3)});
    EXPECT_EQ(desktop.makeScreenSource()->virtualDesktop().width(), 2);

    // With no maker left to try, the error must reach the caller instead of a null source.
    ListedDesktop none({failing("screencopy"), failing("portal")});
    EXPECT_THROW(none.makeScreenSource(), platform::PlatformError);

    // The portal here could be made, yet the forced source's error is expected: forcing rules out
    // the fallback.
    ListedDesktop forced({sized("portal", 2)});
    forced.forceScreenSource(failing("screencopy"));
    EXPECT_THROW(forced.makeScreenSource(), platform::PlatformError);
}

} // namespace
