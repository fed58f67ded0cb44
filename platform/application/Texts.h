#pragma once

#include <QString>

// The texts this folder shows, in one place: stand-ins for the component
// library's own captions and messages. The program's name comes from the
// program (Application::Initialize); nothing here names it.
namespace platform::texts {

inline QString okButton() { return QStringLiteral("确定"); }
inline QString cannotOpenClipboard() { return QStringLiteral("无法打开剪贴板"); }

inline QString displayHasTooFewColours(const QString& program, int bitsPerPixel)
{
    return QStringLiteral("%1 needs a display with 16 or 24 bits of colour per pixel; this one has %2")
        .arg(program)
        .arg(bitsPerPixel);
}

} // namespace platform::texts
