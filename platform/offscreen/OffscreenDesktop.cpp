#include "OffscreenDesktop.h"

#include "Texts.h"
#include "core/PlatformError.h"
#include "screen/ScreenSource.h"

namespace platform {

namespace {

// Stands in where there is no screen to read: every read fails with a clear message.
class NoScreen : public ScreenSource {
public:
    explicit NoScreen(const QString& qtPlatform)
        : m_qtPlatform(qtPlatform)
    {
    }
    QRect primaryMonitor() override { return QRect(0, 0, 0, 0); }
    QSize virtualDesktop() override { return QSize(0, 0); }
    PixelFormat pixelFormat() override { return PixelFormat::Xrgb32; }
    Bitmap grab(const QRect&) override { throw PlatformError(texts::noScreenToRead(m_qtPlatform)); }

private:
    QString m_qtPlatform;
};

} // namespace

OffscreenDesktop::OffscreenDesktop(const SessionFacts& facts, std::unique_ptr<WindowSystem> windows)
    : Desktop(std::move(windows))
    , m_qtPlatform(facts.qtPlatform)
{
}

QList<ScreenSourceMaker> OffscreenDesktop::offeredScreenSources() const
{
    const QString qtPlatform = m_qtPlatform;
    return {{QStringLiteral("none"), [qtPlatform] { return std::make_unique<NoScreen>(qtPlatform); }}};
}

} // namespace platform
