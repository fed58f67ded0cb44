#pragma once

#include "DesktopOutputs.h"
#include "RestoreToken.h"
#include "screen/ScreenSource.h"

#include <QDBusConnection>
#include <chrono>
#include <functional>
#include <memory>

namespace platform {

// The screen of a Wayland desktop read as one frame of its screen cast
// (org.freedesktop.portal.ScreenCast, frames over PipeWire): each grab starts
// a session for the monitor, takes its first whole frame in raw pixels and
// ends the session at once. The first grab asks the user through the
// desktop's dialog; the token the portal then gives is kept (`token`), and
// later grabs start with it without asking. A token the portal no longer
// takes is forgotten, so that the next grab asks again. A grab fails with a
// ScreencastError, which says whether the user refused, the cast is not
// offered, or it failed.
class ScreencastScreen : public ScreenSource {
public:
    using Layout = DesktopOutputs::Layout;

    // `layout` lists the outputs (empty: from the compositor where the
    // program reaches it, else Qt's screens); `answerLimit` bounds each of
    // the portal's answers (a dialog the user answers included) and the wait
    // for the frame.
    explicit ScreencastScreen(RestoreToken token, Layout layout = {},
                              std::chrono::milliseconds answerLimit = std::chrono::seconds(60),
                              QDBusConnection bus = QDBusConnection::sessionBus());
    ~ScreencastScreen() override;

    QRect primaryMonitor() override;
    QSize virtualDesktop() override;
    PixelFormat pixelFormat() override { return PixelFormat::Xrgb32; }
    Bitmap grab(const QRect& rect) override;
    Bitmap grabPrimaryMonitor() override;

private:
    RestoreToken m_token;
    DesktopOutputs m_outputs;
    std::chrono::milliseconds m_answerLimit;
    QDBusConnection m_bus;
};

} // namespace platform
