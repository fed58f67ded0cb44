/*
 * Offers a single screen source, whose grabs fail with a message naming the Qt platform.
 */
#include "OffscreenDesktop.h"

#include "Texts.h"
#include "screen/NoScreen.h"

namespace platform {

OffscreenDesktop::OffscreenDesktop(const SessionFacts& facts, std::unique_ptr<WindowSystem> windows)
    : Desktop(std::move(windows))
    , m_qtPlatform(facts.qtPlatform)
{
}

QList<ScreenSourceMaker> OffscreenDesktop::offeredScreenSources() const
{
    // The maker captures a copy, so it does not depend on this object's lifetime.
    const QString qtPlatform = m_qtPlatform;
    return {{QStringLiteral("none"), [qtPlatform] { return std::make_unique<NoScreen>(texts::noScreenToRead(qtPlatform)); }}};
}

} // namespace platform
