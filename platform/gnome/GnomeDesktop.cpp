#include "GnomeDesktop.h"

namespace platform {

QList<ScreenSourceMaker> GnomeDesktop::offeredScreenSources() const
{
    // The screen cast turns to the portal by itself where it gives no picture.
    return {screencastFirstScreenSource(), portalScreenSource()};
}

} // namespace platform
