#include "ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

void openUrl(const QString& address)
{
    // Only web addresses: whatever the setting holds, nothing else is launched.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return;
    QDesktopServices::openUrl(url);
}

} // namespace platform
