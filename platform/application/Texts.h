#pragma once

#include <QString>

// The texts this folder shows, in one place: stand-ins for the component
// library's own captions and messages. The program's name comes from the
// program (Application::Initialize); nothing here names it.
//
// The platform's own failures are said in the interface's language, with the
// technical detail after it in brackets (which also keeps the error box from
// adding a full stop).
namespace platform::texts {

inline QString okButton() { return QStringLiteral("确定"); }
inline QString cannotOpenClipboard() { return QStringLiteral("无法打开剪贴板"); }
// Also the graphics' and the screen's, when memory or shared memory runs out.
inline QString outOfSystemResources(const QString& detail) { return QStringLiteral("系统资源不足 (%1)").arg(detail); }

inline QString displayHasTooFewColours(const QString& program, int bitsPerPixel)
{
    return QStringLiteral("%1 需要每像素 16 位或 24 位颜色的显示器，此显示器只有 %2 位 (indexed colours: no window could be painted)")
        .arg(program)
        .arg(bitsPerPixel);
}

} // namespace platform::texts
