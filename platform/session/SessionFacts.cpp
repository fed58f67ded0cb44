/*
 * Derives its answers from the stored facts alone, without asking the system again.
 */
#include "SessionFacts.h"

namespace platform {

bool SessionFacts::isWaylandSession() const
{
    return qtPlatform.startsWith(QLatin1String("wayland")) || (qtPlatform == QLatin1String("xcb") && xServerIsXwayland);
}

bool SessionFacts::desktopIs(const QString& desktop) const
{
    // Whole names are compared, ignoring case: "ubuntu:GNOME" matches "gnome" but not "gno", and
    // an empty value matches nothing.
    return currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts).contains(desktop, Qt::CaseInsensitive);
}

bool SessionFacts::compositorOffers(const char* interface) const
{
    return compositorGlobals.contains(QLatin1String(interface));
}

bool SessionFacts::portalBindsShortcuts() const
{
    return !(desktopIs(QStringLiteral("KDE")) && kdeSessionVersion == 5);
}

} // namespace platform
