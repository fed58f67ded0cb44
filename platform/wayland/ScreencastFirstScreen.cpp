/*
 * Tries each grab on the screen cast first and repeats it on the fallback source if the cast
 * throws a ScreencastError other than a refusal. Nothing is remembered between grabs, and geometry
 * is read from the cast alone.
 */
#include "ScreencastFirstScreen.h"

#include "ScreencastScreen.h"
#include "ScreencastSession.h"

#include <QDebug>

namespace platform {

ScreencastFirstScreen::ScreencastFirstScreen(std::unique_ptr<ScreencastScreen> cast, std::unique_ptr<ScreenSource> fallback)
    : m_cast(std::move(cast))
    , m_fallback(std::move(fallback))
{
}

// Defined where ScreencastScreen is complete, as unique_ptr needs to delete it.
ScreencastFirstScreen::~ScreencastFirstScreen() = default;

QRect ScreencastFirstScreen::primaryMonitor()
{
    return m_cast->primaryMonitor();
}

QSize ScreencastFirstScreen::virtualDesktop()
{
    return m_cast->virtualDesktop();
}

// `grab` may run twice, once per source, so it must not use up what it captures.
template <typename Grab>
Bitmap ScreencastFirstScreen::grabWithFallback(Grab grab)
{
    try {
        return grab(*m_cast);
    } catch (const ScreencastError& error) {
        if (error.kind() == ScreencastError::Refused)
            throw;
        // Asked again at the next grab: a failure may be passing, and a
        // portal restarted may offer the cast after all.
        qInfo("the screen cast gave no picture (%s); the screenshot portal takes this one", qPrintable(error.message()));
    }
    // Outside the try block: an error of the fallback goes straight to the caller.
    return grab(*m_fallback);
}

Bitmap ScreencastFirstScreen::grab(const QRect& rect)
{
    return grabWithFallback([&rect](ScreenSource& source) { return source.grab(rect); });
}

Bitmap ScreencastFirstScreen::grabPrimaryMonitor()
{
    return grabWithFallback([](ScreenSource& source) { return source.grabPrimaryMonitor(); });
}

} // namespace platform
