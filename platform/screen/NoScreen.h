#pragma once

#include "ScreenSource.h"
#include "core/PlatformError.h"

#include <utility>

namespace platform {

// Stands in where the screen cannot be read: every grab fails with `why`,
// which says what is missing.
class NoScreen : public ScreenSource {
public:
    explicit NoScreen(QString why)
        : m_why(std::move(why))
    {
    }
    QRect primaryMonitor() override { return QRect(0, 0, 0, 0); }
    QSize virtualDesktop() override { return QSize(0, 0); }
    PixelFormat pixelFormat() override { return PixelFormat::Xrgb32; }
    Bitmap grab(const QRect&) override { throw PlatformError(m_why); }

private:
    QString m_why;
};

} // namespace platform
