#pragma once

#include "OutputLayout.h"
#include "screen/ScreenSource.h"

#include <QDBusConnection>
#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class WaylandDisplay;

// The screen of a Wayland desktop that lets programs reach it only through
// the desktop portal (GNOME, KDE Plasma): each grab asks
// org.freedesktop.portal.Screenshot for a picture of the desktop, without the
// portal's own dialog, and cuts the primary output out of the file it saves.
// The outputs' places and device sizes come from the compositor where the
// program can reach it, else from Qt's screens.
class PortalScreen : public ScreenSource {
public:
    using Layout = std::function<QList<OutputInfo>()>;

    // `layout` lists the outputs (empty: as said above); `answerLimit` is how
    // long the portal may take, which includes a permission question that the
    // desktop may put to the user.
    static constexpr std::chrono::milliseconds defaultAnswerLimit = std::chrono::seconds(60);

    explicit PortalScreen(Layout layout = {}, std::chrono::milliseconds answerLimit = defaultAnswerLimit,
                          QDBusConnection bus = QDBusConnection::sessionBus());
    ~PortalScreen() override;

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
    QImage screenshot();

    std::unique_ptr<WaylandDisplay> m_display;
    Layout m_layout;
    std::chrono::milliseconds m_answerLimit;
    QDBusConnection m_bus;
};

// Qt's screens as outputs: their places, and their sizes in device pixels.
QList<OutputInfo> qtScreenOutputs();

} // namespace platform
