#pragma once

#include "DesktopOutputs.h"
#include "screen/ScreenSource.h"

#include <QDBusConnection>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class PortalRequest;
struct PortalAnswer;

// The screen of a Wayland desktop that lets programs reach it only through
// the desktop portal (GNOME, KDE Plasma): each grab asks
// org.freedesktop.portal.Screenshot for a picture of the desktop, without the
// portal's own dialog, and cuts the primary output out of the file it saves.
// The outputs' places and device sizes come from the compositor where the
// program can reach it, else from Qt's screens.
//
// The portal may keep the program waiting (GNOME asks the user first): after
// a moment a notice (PortalWaitNotice) lets the user stop waiting. The file
// the portal saves for a request (GNOME's ~/Screenshot.png, KDE's
// ~/Pictures/Screenshot_….png) is removed once it has been read, where it is
// plainly that file (PortalFile::madeSince); an answer that comes after the
// wait ended has its file removed by the same rule.
class PortalScreen : public ScreenSource {
public:
    using Layout = DesktopOutputs::Layout;

    // How long the portal may take, which includes a permission question
    // that the desktop may put to the user. Shorter than any portal's own
    // limit (GNOME gives up on its question after 25 s and then never
    // answers), so that the program's limit is the one the user meets.
    static constexpr std::chrono::milliseconds defaultAnswerLimit = std::chrono::seconds(20);
    // How long the program waits before it shows the notice: longer than a
    // working portal takes on this kind of machine (2.3 s for a busy 4K
    // screen on GNOME), so that the notice seldom shows; when it was up while
    // the portal took the picture, the picture is taken again without it.
    static constexpr std::chrono::milliseconds defaultNoticeDelay = std::chrono::milliseconds(2500);

    // `layout` lists the outputs (empty: as said above).
    explicit PortalScreen(Layout layout = {}, std::chrono::milliseconds answerLimit = defaultAnswerLimit,
                          QDBusConnection bus = QDBusConnection::sessionBus());
    ~PortalScreen() override;

    void setNoticeDelay(std::chrono::milliseconds delay) { m_noticeDelay = delay; }

    QRect primaryMonitor() override;
    QSize virtualDesktop() override;
    PixelFormat pixelFormat() override { return PixelFormat::Xrgb32; }
    Bitmap grab(const QRect& rect) override;
    Bitmap grabPrimaryMonitor() override;

protected:
    // The compositor's name of the output that shows Qt's primary screen
    // (empty when unknown).
    QString primaryOutputName();

private:
    QImage screenshot(const QList<OutputInfo>& outputs);
    PortalAnswer ask(PortalRequest& request, bool& noticeShown);
    void cleanUpAfter(std::unique_ptr<PortalRequest> request, const timespec& requestedAt, QSize bound);

    DesktopOutputs m_outputs;
    std::chrono::milliseconds m_answerLimit;
    std::chrono::milliseconds m_noticeDelay = defaultNoticeDelay;
    QDBusConnection m_bus;
    // Requests whose wait ended before the portal answered.
    std::vector<std::unique_ptr<PortalRequest>> m_unanswered;
};

// Whether the portal can take a screenshot of this desktop: its backends ask
// the compositor's own screenshot service (GNOME Shell's, KWin's) where the
// compositor offers no screen copy, and elsewhere (weston) the portal either
// has no such call or never answers.
bool portalCanTakeScreenshots(const QDBusConnection& bus = QDBusConnection::sessionBus());

} // namespace platform
