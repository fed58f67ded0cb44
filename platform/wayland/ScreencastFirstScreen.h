#pragma once

#include "screen/ScreenSource.h"

#include <memory>

namespace platform {

class ScreencastScreen;

// The screen read through one frame of the desktop's screen cast, which is
// many times quicker than a screenshot through the desktop portal and asks
// the user only once; where the cast is not offered, or offered but brings
// no frame (the portal, PipeWire or the wait failing), that grab goes to
// `fallback` (the screenshot portal). The user's own refusal is no failure:
// it ends the grab with its error, and the next grab asks the cast again.
// Places and sizes are the cast's.
class ScreencastFirstScreen : public ScreenSource {
public:
    ScreencastFirstScreen(std::unique_ptr<ScreencastScreen> cast, std::unique_ptr<ScreenSource> fallback);
    ~ScreencastFirstScreen() override;

    QRect primaryMonitor() override;
    QSize virtualDesktop() override;
    PixelFormat pixelFormat() override { return PixelFormat::Xrgb32; }
    Bitmap grab(const QRect& rect) override;
    Bitmap grabPrimaryMonitor() override;

private:
    template <typename Grab>
    Bitmap grabWithFallback(Grab grab);

    std::unique_ptr<ScreencastScreen> m_cast;
    std::unique_ptr<ScreenSource> m_fallback;
};

} // namespace platform
