#pragma once

#include "core/PixelFormat.h"

#include <QList>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QClipboard;
class QMimeData;
class QObject;
class QWidget;

namespace platform {

class ScreenSource;

// One way of reading the screen, under the name the program's variable forces
// it by (x11, screencopy, portal, screencast).
struct ScreenSourceMaker {
    QString name;
    // Throws PlatformError when the source cannot be had here.
    std::function<std::unique_ptr<ScreenSource>()> make;
};

// A top-level window about to be hidden, watched from before it is hidden.
class WindowLeaving {
public:
    virtual ~WindowLeaving() = default;
    // After the window has been hidden: returns once the display no longer
    // draws it, or after `timeoutMs`.
    virtual void waitUntilOffScreen(int timeoutMs) const = 0;
};

// The clipboard as the program is about to put something on it: made before
// the change, asked after it.
class ClipboardClaim {
public:
    virtual ~ClipboardClaim() = default;
    // Whether `offered`, just set, is the system's clipboard now.
    virtual bool tookOwnership(QClipboard* clipboard, const QMimeData* offered) = 0;
};

// What differs with the windowing system Qt shows the program's windows on (X11,
// Wayland, or none). The defaults are those of a display that has no windowing
// rules of its own (Qt's offscreen platform).
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // x11, wayland, offscreen.
    virtual QString name() const = 0;

    // Watches `window`, still shown, so that the program can wait until it is
    // off the screen once hidden. By default there is nothing to wait for.
    virtual std::unique_ptr<WindowLeaving> watchLeaving(const QWidget* window) const;

    // The widths of the frame the window manager will put around `window`, in
    // the display's pixels, asked for before it is first mapped. Zero where no
    // window manager frames windows where the program can ask; empty when one
    // runs but does not say.
    virtual std::optional<QMargins> frameExtentsBeforeMapping(const QWidget* window) const;

    // Tells the window manager, before the hidden `window` is mapped again,
    // whether to show it normal or minimised. By default nobody listens.
    virtual void setInitialStateHint(const QWidget* window, bool minimised) const;

    // Tells the window manager, before the frameless top-level `window` is
    // mapped, that it offers no minimise. By default nobody listens.
    virtual void setNoMinimizeHint(const QWidget* window) const;

    // Whether Qt can paint the program's windows on a display of `format`.
    virtual bool canPaintOn(PixelFormat format) const;

    // Whether the windows Qt shows here are seen by a user (an error box at
    // start-up is worth showing). Not on Qt's offscreen platform.
    virtual bool showsWindowsToUser() const;

    // Starts watching the clipboard, just before the program puts something on
    // it. By default the clipboard is Qt's to tell: it tracks ownership, or
    // keeps the clipboard in the process and hands back the data just set.
    virtual std::unique_ptr<ClipboardClaim> claimClipboard() const;

    // Whether a clipboard keeper can serve the program's copied picture after
    // the program ends. By default none can.
    virtual bool keeperCanServeAfterExit() const;

    // As the program ends: the word a clipboard keeper needs to take over the
    // picture the program has on the clipboard; empty when no keeper is to
    // start (the clipboard is not the program's, a clipboard manager takes it
    // over, or no keeper can serve it here).
    virtual QString clipboardKeeperClaim() const;

    // Installs what the windows need on this windowing system beyond Qt's own
    // behaviour, on the application object.
    virtual void installFixes(QObject* application) const;

    // Whether a tray of this windowing system's own (an X system tray, which
    // docks XEmbed icons) is there now. By default there is no such tray.
    virtual bool hasOwnTray() const;

    // Whether a window's surface, and the pixels Qt keeps for it, are let go
    // once the window is hidden (and made again at its next showing) rather
    // than kept for that showing. By default they are kept.
    virtual bool freesHiddenWindowSurfaces() const;
};

// The desktop the program runs on, chosen once at start-up: what it offers to
// read the screen with, whether it shows a tray, and the windowing system Qt
// shows the windows on (in a Wayland session that may be XWayland).
class Desktop {
public:
    explicit Desktop(std::unique_ptr<WindowSystem> windows);
    virtual ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // X11, wlroots, GNOME, KDE Plasma, Wayland (another Wayland desktop), none.
    virtual QString name() const = 0;

    const WindowSystem& windows() const { return *m_windows; }

    // The ways of reading the screen, the preferred first: the desktop's own,
    // or the one forced in their place.
    QList<ScreenSourceMaker> screenSources() const;
    void forceScreenSource(const ScreenSourceMaker& source);

    // The first of screenSources() that can be had; the last one's failure
    // (PlatformError) when none can.
    std::unique_ptr<ScreenSource> makeScreenSource() const;

    // Whether a tray host is there now to show the program's tray icon: a
    // StatusNotifierItem host registered with the watcher on the session bus,
    // or the windowing system's own tray. Asked anew each time: a panel may
    // start or end while the program runs.
    virtual bool trayHostIsThere() const;

    // Whether the program's global shortcuts are worth offering to the desktop
    // portal here (SessionFacts::portalBindsShortcuts). By default they are.
    bool portalBindsShortcuts() const { return m_portalBindsShortcuts; }
    void setPortalBindsShortcuts(bool binds) { m_portalBindsShortcuts = binds; }

protected:
    virtual QList<ScreenSourceMaker> offeredScreenSources() const = 0;

private:
    std::unique_ptr<WindowSystem> m_windows;
    std::optional<ScreenSourceMaker> m_forced;
    bool m_portalBindsShortcuts = true;
};

// The desktop chosen for this session, at its first use. Throws PlatformError
// when the program's variable forces a screen source nobody knows.
Desktop& desktop();

// The windowing system Qt shows the windows on, made anew from Qt's platform:
// also there where no desktop can be chosen (the program's variable forces a
// screen source nobody knows).
std::unique_ptr<WindowSystem> qtWindowSystem();

// Puts `desktop` in place of the chosen one (tests); null: chosen anew at the
// next use.
void setDesktop(std::unique_ptr<Desktop> desktop);

// The environment variable that forces a screen source: the program's own,
// given at start-up.
void setScreenSourceVariable(const QString& name);

} // namespace platform
