/*
 * Supplies the defaults of a windowing system and the decisions desktops share: which screen
 * source to use and whether a tray can show an icon. makeScreenSource() goes through
 * screenSources(), which gives the forced source alone once forceScreenSource() has been called,
 * else the subclass's offers. A forced source therefore has no fallback. The tray answer joins the
 * window system the desktop owns with a query of the session bus.
 */
#include "Desktop.h"

#include "core/PlatformError.h"
#include "screen/ScreenSource.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>

namespace platform {

namespace {

class QtClipboardClaim : public ClipboardClaim {
public:
    bool tookOwnership(QClipboard* clipboard, const QMimeData* offered) override
    {
        // Either test is enough. `offered` is only compared by address here, never read.
        return clipboard->ownsClipboard() || clipboard->mimeData() == offered;
    }
};

// The StatusNotifierItem watcher, which the tray hosts of Wayland desktops
// (and of KDE Plasma on X) register with.
bool statusNotifierHostRegistered()
{
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The order matters: interface() is null without a connection, and the object below is made
    // only once the watcher's name is owned.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(watcher))
        return false;
    QDBusInterface watcherObject(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
    // A watcher can run without a host. A property that cannot be read gives an invalid QVariant,
    // which counts as false.
    return watcherObject.isValid() && watcherObject.property("IsStatusNotifierHostRegistered").toBool();
}

} // namespace

std::unique_ptr<WindowLeaving> WindowSystem::watchLeaving(const QWidget*) const
{
    class Gone : public WindowLeaving {
    public:
        void waitUntilOffScreen(int) const override {}
    };
    return std::make_unique<Gone>();
}

std::optional<QMargins> WindowSystem::frameExtentsBeforeMapping(const QWidget*) const
{
    // An optional that holds zero margins, not an empty one: the frame is known to be zero wide.
    return QMargins();
}

void WindowSystem::setInitialStateHint(const QWidget*, bool) const {}

void WindowSystem::setNoMinimizeHint(const QWidget*) const {}

bool WindowSystem::showsWindowsToUser() const
{
    return false;
}

bool WindowSystem::canPaintOn(PixelFormat) const
{
    return true;
}

std::unique_ptr<ClipboardClaim> WindowSystem::claimClipboard() const
{
    return std::make_unique<QtClipboardClaim>();
}

bool WindowSystem::keeperCanServeAfterExit() const
{
    return false;
}

QString WindowSystem::clipboardKeeperClaim() const
{
    return {};
}

void WindowSystem::installFixes(QObject*) const {}

bool WindowSystem::hasOwnTray() const
{
    return false;
}

Desktop::Desktop(std::unique_ptr<WindowSystem> windows)
    : m_windows(std::move(windows))
{
}

Desktop::~Desktop() = default;

QList<ScreenSourceMaker> Desktop::screenSources() const
{
    if (m_forced)
        return {*m_forced};
    return offeredScreenSources();
}

void Desktop::forceScreenSource(const ScreenSourceMaker& source)
{
    m_forced = source;
}

std::unique_ptr<ScreenSource> Desktop::makeScreenSource() const
{
    const QList<ScreenSourceMaker> sources = screenSources();
    // Stops before the last source, whose exception must reach the caller. Of three sources, 0 and
    // 1 are tried here and 2 below; a single one skips the loop. Exceptions other than
    // PlatformError end the search at once.
    for (qsizetype i = 0; i + 1 < sources.size(); ++i) {
        try {
            return sources[i].make();
        } catch (const PlatformError&) {
            // Not to be had here (no connection of the program's own, or a
            // compositor without it): the next one.
        }
    }
    // last() must not be called on an empty list.
    if (sources.isEmpty())
        throw PlatformError(QStringLiteral("no screen source")); // every desktop offers one
    return sources.last().make();
}

bool Desktop::trayHostIsThere() const
{
    // The bus is asked only when the windowing system has no tray of its own.
    return m_windows->hasOwnTray() || statusNotifierHostRegistered();
}

} // namespace platform
