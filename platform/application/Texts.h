#pragma once

#include <QString>

// The texts this folder shows, in one place: stand-ins for the component
// library's own captions and messages. The program's name comes from the
// program (Application::Initialize); nothing here names it.
namespace platform::texts {

inline QString okButton() { return QStringLiteral("确定"); }
inline QString cannotOpenClipboard() { return QStringLiteral("无法打开剪贴板"); }

inline QString keeperHasNoPicture()
{
    return QStringLiteral("标准输入上没有要保管的剪贴板图片。(--keep-clipboard reads a picture the program writes to its standard input)");
}

inline QString displayHasTooFewColours(const QString& program, int bitsPerPixel)
{
    return QStringLiteral("%1 需要每像素 16 位或 24 位颜色的显示器，此显示器只有 %2 位。(Qt cannot paint on indexed colours)")
        .arg(program)
        .arg(bitsPerPixel);
}

} // namespace platform::texts
