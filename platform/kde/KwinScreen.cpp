/*
 * Grabs the primary monitor through KWin and falls back to the portal grab of the base class once
 * KWin refuses or is missing.
 */
#include "KwinScreen.h"

#include "KwinScreenshot.h"
#include "Texts.h"
#include "core/PlatformError.h"

#include <QDebug>

namespace platform {

KwinScreen::KwinScreen(Layout layout, std::chrono::milliseconds kwinLimit, QDBusConnection bus)
    : PortalScreen(std::move(layout), defaultAnswerLimit, bus)
    , m_kwinLimit(kwinLimit)
    , m_bus(std::move(bus))
{
}

Bitmap KwinScreen::grabPrimaryMonitor()
{
    if (m_asksKwin) {
        KwinCapture capture = captureKwinScreen(primaryOutputName(), m_kwinLimit, m_bus);
        switch (capture.outcome) {
        case KwinCapture::Captured:
            // A captured picture is already Format_RGB32, which is what lets its pixels be taken
            // as Xrgb32.
            return Bitmap::adopt(std::move(capture.picture), PixelFormat::Xrgb32);
        case KwinCapture::NotAuthorized:
        case KwinCapture::NoKwin:
            // KWin will not change its mind while the program runs.
            qInfo("KWin gives no screenshots to this program (%s); the desktop portal takes them instead",
                  qPrintable(capture.detail));
            m_asksKwin = false;
            break;
        case KwinCapture::TimedOut:
            // Throwing leaves m_asksKwin set, so the next grab asks KWin again.
            throw PlatformError(texts::kwinTimedOut(capture.detail));
        case KwinCapture::Failed:
            throw PlatformError(texts::kwinFailed(capture.detail));
        }
    }
    return PortalScreen::grabPrimaryMonitor();
}

} // namespace platform
