/*
 * Builds failure messages as a Chinese sentence for the user with technical detail in parentheses;
 * three functions take that detail whole, while the keeper's message takes just the display name
 * and words the detail itself.
 */
#pragma once

#include <QString>

// The texts this folder's failures carry, in one place.
namespace platform::texts {

inline QString cannotOpenDisplay(const QString& detail) { return QStringLiteral("无法连接到 X 显示服务器。(%1)").arg(detail); }
inline QString keeperHasNoDisplay(const QString& display)
{
    return QStringLiteral("没有可以保管剪贴板图片的 X 显示器。(--keep-clipboard cannot connect to the X display \"%1\")")
        .arg(display);
}
inline QString pixelFormatNotSupported(const QString& detail) { return QStringLiteral("不支持此显示器的像素格式。(%1)").arg(detail); }
inline QString screenNotRead(const QString& detail) { return QStringLiteral("无法读取屏幕画面。(%1)").arg(detail); }

} // namespace platform::texts
