#include "ScreenSource.h"

#include "application/PlatformError.h"
#include "Texts.h"
#include "XcbScreen.h"

#include <QGuiApplication>

namespace platform {

namespace {

std::unique_ptr<ScreenSource>& current()
{
    static std::unique_ptr<ScreenSource> source;
    return source;
}

// Stands in where there is no X display: every read fails with a clear message.
class NoScreen : public ScreenSource {
public:
    QRect primaryMonitor() override { return QRect(0, 0, 0, 0); }
    QSize virtualDesktop() override { return QSize(0, 0); }
    PixelFormat pixelFormat() override { return PixelFormat::Xrgb32; }
    Bitmap grab(const QRect&) override
    {
        throw PlatformError(texts::captureNeedsX11(QGuiApplication::platformName()));
    }
};

} // namespace

ScreenSource& screen()
{
    std::unique_ptr<ScreenSource>& source = current();
    if (!source) {
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            source = std::make_unique<XcbScreen>();
        else
            source = std::make_unique<NoScreen>();
    }
    return *source;
}

void setScreenSource(std::unique_ptr<ScreenSource> source)
{
    current() = std::move(source);
}

} // namespace platform
