/*
 * Maps the forced value, or else the Qt platform name, to a kind of screen source.
 */
#include "SourceChoice.h"

#include "Texts.h"
#include "core/PlatformError.h"

namespace platform {

SourceKind chooseSourceKind(const QString& forced, const QString& qtPlatform, bool xServerIsXwayland)
{
    // A forced value wins even over a platform without a screen; matching is exact, so "X11"
    // throws.
    if (!forced.isEmpty()) {
        if (forced == QLatin1String("x11"))
            return SourceKind::X11;
        if (forced == QLatin1String("screencopy"))
            return SourceKind::Screencopy;
        if (forced == QLatin1String("portal"))
            return SourceKind::Portal;
        if (forced == QLatin1String("screencast"))
            return SourceKind::Screencast;
        throw PlatformError(texts::unknownScreenSource(forced));
    }
    // The prefix also takes in variants such as "wayland-egl".
    if (qtPlatform.startsWith(QLatin1String("wayland")))
        return SourceKind::Wayland;
    if (qtPlatform == QLatin1String("xcb"))
        return xServerIsXwayland ? SourceKind::Wayland : SourceKind::X11;
    return SourceKind::None;
}

} // namespace platform
