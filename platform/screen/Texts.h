#pragma once

#include <QString>

// The texts this folder's failures carry, in one place.
namespace platform::texts {

// `platform`: the one Qt runs on, which has no screen to read (offscreen).
inline QString noScreenToRead(const QString& platform)
{
    return QStringLiteral("屏幕捕捉需要 X11 或 Wayland 显示。(Qt platform: %1)").arg(platform);
}

// `value`: what PINTRAVO_SCREEN_SOURCE holds, which names no screen source.
inline QString unknownScreenSource(const QString& value)
{
    return QStringLiteral("环境变量 PINTRAVO_SCREEN_SOURCE 的值“%1”无法识别，应为 x11、screencopy、portal 或 screencast。"
                          "(PINTRAVO_SCREEN_SOURCE must be x11, screencopy, portal or screencast)")
        .arg(value);
}

} // namespace platform::texts
