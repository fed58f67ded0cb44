#include "ScreenSource.h"

#include "SourceChoice.h"
#include "Texts.h"
#include "core/PlatformError.h"
#include "wayland/PortalScreen.h"
#include "wayland/ScreencopyScreen.h"
#include "wayland/Texts.h"
#include "x11/QtConnection.h"
#include "x11/XcbScreen.h"
#include "x11/XwaylandCheck.h"

#include <QGuiApplication>
#include <utility>

namespace platform {

namespace {

std::unique_ptr<ScreenSource>& current()
{
    static std::unique_ptr<ScreenSource> source;
    return source;
}

// Stands in where there is no screen to read: every read fails with `why`.
class NoScreen : public ScreenSource {
public:
    explicit NoScreen(QString why)
        : m_why(std::move(why))
    {
    }
    QRect primaryMonitor() override { return QRect(0, 0, 0, 0); }
    QSize virtualDesktop() override { return QSize(0, 0); }
    PixelFormat pixelFormat() override { return PixelFormat::Xrgb32; }
    Bitmap grab(const QRect&) override { throw PlatformError(m_why); }

private:
    QString m_why;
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
    case SourceKind::Wayland:
        try {
            return std::make_unique<ScreencopyScreen>();
        } catch (const PlatformError& noCopy) {
            // No compositor of the program's own reach, or one without the
            // screen copy (GNOME, KDE Plasma): the desktop portal asks it,
            // where it can. Elsewhere (weston) the first capture says at
            // once what the desktop lacks, rather than wait on a portal.
            if (portalCanTakeScreenshots())
                return std::make_unique<PortalScreen>();
            return std::make_unique<NoScreen>(texts::noScreenshotRoute(noCopy.message()));
        }
    case SourceKind::None:
        break;
    }
    return std::make_unique<NoScreen>(texts::noScreenToRead(QGuiApplication::platformName()));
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
