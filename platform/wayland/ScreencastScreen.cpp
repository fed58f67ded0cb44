#include "ScreencastScreen.h"

#include "PipeWireFrame.h"
#include "ScreencastSession.h"
#include "Texts.h"
#include "core/PlatformError.h"

#include <fcntl.h>

namespace platform {

namespace {

// The frame comes within a few frame periods of the start; a compositor that
// draws nothing new still sends the current picture first.
constexpr std::chrono::milliseconds frameLimit(5000);

} // namespace

ScreencastScreen::ScreencastScreen(RestoreToken token, Layout layout, std::chrono::milliseconds answerLimit, QDBusConnection bus)
    : m_token(std::move(token))
    , m_outputs(std::move(layout))
    , m_answerLimit(answerLimit)
    , m_bus(std::move(bus))
{
}

ScreencastScreen::~ScreencastScreen() = default;

QRect ScreencastScreen::primaryMonitor()
{
    return m_outputs.primaryMonitor();
}

QSize ScreencastScreen::virtualDesktop()
{
    return m_outputs.virtualDesktop();
}

Bitmap ScreencastScreen::grabPrimaryMonitor()
{
    const QString token = m_token.load();
    ScreencastSession session(m_answerLimit, m_bus);
    ScreencastStream stream;
    try {
        stream = session.start(token);
    } catch (const ScreencastError&) {
        // Refused, cancelled or failed with it: a token the portal would
        // take again is no reason to fail, so the next capture asks anew.
        if (!token.isEmpty())
            m_token.forget();
        throw;
    }
    // Each session's token replaces the last one, which the portal then
    // no longer takes.
    if (stream.restoreToken.isEmpty())
        m_token.forget();
    else
        m_token.store(stream.restoreToken);

    const int remote = fcntl(stream.remote.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (remote < 0)
        throw ScreencastError(ScreencastError::Failed, texts::screenCastFailed() + QStringLiteral("(cannot take the PipeWire connection)"));
    QImage frame;
    try {
        frame = readPipeWireFrame(remote, stream.node, frameLimit);
    } catch (const PlatformError& error) {
        throw ScreencastError(ScreencastError::Failed, error.message());
    }
    session.close();

    const QRect monitor = primaryMonitor();
    if (frame.size() != monitor.size()) {
        // The user shared another monitor than the primary one: asked anew next time.
        m_token.forget();
        throw ScreencastError(ScreencastError::Refused, texts::screenCastWrongMonitor(frame.size(), monitor.size()));
    }
    return Bitmap::adopt(frame, PixelFormat::Xrgb32);
}

Bitmap ScreencastScreen::grab(const QRect& rect)
{
    if (rect.isEmpty())
        return Bitmap(0, 0, PixelFormat::Xrgb32);
    const QPoint origin = primaryMonitor().topLeft();
    return partOfMonitor(grabPrimaryMonitor(), origin, rect);
}

} // namespace platform
