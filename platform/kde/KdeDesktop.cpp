#include "KdeDesktop.h"

#include "KwinScreen.h"

namespace platform {

QList<ScreenSourceMaker> KdeDesktop::offeredScreenSources() const
{
    // KwinScreen turns to the portal by itself where KWin refuses it.
    return {{QStringLiteral("kwin"), [] { return std::make_unique<KwinScreen>(); }}, portalScreenSource()};
}

} // namespace platform
