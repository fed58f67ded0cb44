/*
 * Holds the one screen source of the process.
 */
#include "ScreenSource.h"

#include "session/Desktop.h"

namespace platform {

namespace {

std::unique_ptr<ScreenSource>& current()
{
    static std::unique_ptr<ScreenSource> source;
    return source;
}

} // namespace

ScreenSource& screen()
{
    std::unique_ptr<ScreenSource>& source = current();
    // Also true after setScreenSource(nullptr): the next call then makes the desktop's source.
    if (!source)
        source = desktop().makeScreenSource();
    return *source;
}

void setScreenSource(std::unique_ptr<ScreenSource> source)
{
    // This destroys the old source, so references from screen() end here.
    current() = std::move(source);
}

} // namespace platform
