#include "WaylandWindows.h"

#include "CommitAfterConfigure.h"
#include "SelectionWatch.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

namespace platform {

namespace {

using namespace std::chrono_literals;

// How long a Wayland compositor may take to make a selection it accepted known.
constexpr auto selectionLimit = 1s;

class QueuedRequests : public WindowLeaving {
public:
    void waitUntilOffScreen(int) const override
    {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    }
};

class WatchedClipboardClaim : public ClipboardClaim {
public:
    WatchedClipboardClaim()
        : m_watch(SelectionWatch::start()) // from before the change
    {
    }

    bool tookOwnership(QClipboard* clipboard, const QMimeData* offered) override
    {
        if (m_watch)
            return clipboard->ownsClipboard() && m_watch->waitForSelectionOffering(offered->formats(), selectionLimit);
        // A desktop without data control: only as far as Qt knows.
        return clipboard->ownsClipboard() || clipboard->mimeData() == offered;
    }

private:
    std::unique_ptr<SelectionWatch> m_watch;
};

} // namespace

std::unique_ptr<WindowLeaving> WaylandWindows::watchLeaving(const QWidget*) const
{
    return std::make_unique<QueuedRequests>();
}

std::unique_ptr<ClipboardClaim> WaylandWindows::claimClipboard() const
{
    return std::make_unique<WatchedClipboardClaim>();
}

QString WaylandWindows::clipboardKeeperClaim() const
{
    if (!m_dataControl)
        return {};
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !clipboard->ownsClipboard())
        return {};
    // Qt goes on saying it owns a selection the compositor refused.
    const std::unique_ptr<SelectionWatch> watch = SelectionWatch::start();
    if (!watch || !watch->selectionOffers(data->formats()))
        return {};
    return QStringLiteral("wayland");
}

void WaylandWindows::installFixes(QObject* application) const
{
    application->installEventFilter(new CommitAfterConfigure(application));
}

} // namespace platform
