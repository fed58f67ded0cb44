#pragma once

#include <QString>

// The texts this folder's failures carry, in one place.
namespace platform::texts {

inline QString cannotOpenDisplay(const QString& detail) { return QStringLiteral("无法连接到 X 显示服务器。(%1)").arg(detail); }
inline QString pixelFormatNotSupported(const QString& detail) { return QStringLiteral("不支持此显示器的像素格式。(%1)").arg(detail); }
inline QString screenNotRead(const QString& detail) { return QStringLiteral("无法读取屏幕画面。(%1)").arg(detail); }

} // namespace platform::texts
