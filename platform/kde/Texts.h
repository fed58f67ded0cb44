#pragma once

#include <QString>

// The texts this folder's failures carry: what went wrong in the interface's
// language, the technical detail after it in brackets.
namespace platform::texts {

inline QString kwinFailed(const QString& detail)
{
    return QStringLiteral("KWin 未能截取屏幕。(%1)").arg(detail);
}
inline QString kwinTimedOut(const QString& detail)
{
    return QStringLiteral("KWin 没有及时交出屏幕画面，屏幕没有截取。(%1)").arg(detail);
}

} // namespace platform::texts
