#include "WindowOnScreen.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace platform {

WindowOnScreen::WindowOnScreen(const QWidget* window)
    : m_x11(window)
{
}

void WindowOnScreen::waitUntilOffScreen(int timeoutMs) const
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
        return;
    }
    m_x11.waitUntilOffScreen(timeoutMs);
}

} // namespace platform
