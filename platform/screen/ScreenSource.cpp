#include "ScreenSource.h"

#include "SourceChoice.h"
#include "Texts.h"
#include "core/PlatformError.h"
#include "wayland/PortalScreen.h"
#include "wayland/ScreencastScreen.h"
#include "wayland/ScreencopyScreen.h"
#include "x11/QtConnection.h"
#include "x11/XcbScreen.h"
#include "x11/XwaylandCheck.h"

#include <QGuiApplication>

namespace platform {

namespace {

std::unique_ptr<ScreenSource>& current()
{
    static std::unique_ptr<ScreenSource> source;
    return source;
}

// Stands in where there is no screen to read: every read fails with a clear message.
class NoScreen : public ScreenSource {
public:
    QRect primaryMonitor() override { return QRect(0, 0, 0, 0); }
    QSize virtualDesktop() override { return QSize(0, 0); }
    PixelFormat pixelFormat() override { return PixelFormat::Xrgb32; }
    Bitmap grab(const QRect&) override
    {
        throw PlatformError(texts::noScreenToRead(QGuiApplication::platformName()));
    }
};

bool qtRunsOnXwayland()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    xcb_connection_t* x11 = qtXcbConnection();
    return x11 && isXwayland(x11);
}

std::unique_ptr<ScreenSource> makeScreenSource()
{
    switch (chooseSourceKind(qEnvironmentVariable("PINTRAVO_SCREEN_SOURCE"), QGuiApplication::platformName(), qtRunsOnXwayland())) {
    case SourceKind::X11:
        return std::make_unique<XcbScreen>();
    case SourceKind::Screencopy:
        return std::make_unique<ScreencopyScreen>();
    case SourceKind::Portal:
        return std::make_unique<PortalScreen>();
    case SourceKind::Screencast:
        return std::make_unique<ScreencastScreen>(RestoreToken(restoreTokenFile(QGuiApplication::desktopFileName())));
    case SourceKind::Wayland:
        try {
            return std::make_unique<ScreencopyScreen>();
        } catch (const PlatformError&) {
            // No compositor of the program's own reach, or one without the
            // screen copy (GNOME, KDE Plasma): the desktop portal asks it.
            return std::make_unique<PortalScreen>();
        }
    case SourceKind::None:
        break;
    }
    return std::make_unique<NoScreen>();
}

} // namespace

ScreenSource& screen()
{
    std::unique_ptr<ScreenSource>& source = current();
    if (!source)
        source = makeScreenSource();
    return *source;
}

void setScreenSource(std::unique_ptr<ScreenSource> source)
{
    current() = std::move(source);
}

} // namespace platform
