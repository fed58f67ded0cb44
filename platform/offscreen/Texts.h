#pragma once

#include <QString>

// The texts this folder's failures carry, in one place.
namespace platform::texts {

// `platform`: the one Qt runs on, which has no screen to read (offscreen).
inline QString noScreenToRead(const QString& platform)
{
    return QStringLiteral("屏幕捕捉需要 X11 或 Wayland 显示。(Qt platform: %1)").arg(platform);
}

} // namespace platform::texts
