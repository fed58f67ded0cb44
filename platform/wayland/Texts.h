#pragma once

#include <QSize>
#include <QString>

// The texts this folder's failures carry, in one place: what went wrong in
// the interface's language, the technical detail after it in brackets.
namespace platform::texts {

inline QString portalRefused() { return QStringLiteral("桌面拒绝了截屏请求，屏幕没有截取。"); }
inline QString noPortal() { return QStringLiteral("此桌面没有提供截屏服务（xdg-desktop-portal），屏幕无法截取。"); }
inline QString portalTimedOut() { return QStringLiteral("桌面的截屏服务没有及时回应，屏幕没有截取。"); }
inline QString portalFailed() { return QStringLiteral("桌面的截屏服务未能截取屏幕。"); }
// Response 2: GNOME answers so at once, for ever, once the user chose "Deny"
// in its question; the choice is kept for every program outside a sandbox.
inline QString portalEnded()
{
    // The command on a line of its own, so that no line break falls inside it.
    return QStringLiteral("桌面没有允许截屏，屏幕没有截取。如果曾在桌面的询问中选择了“拒绝”，桌面会一直记住这个选择；"
                          "要重新允许截屏，请在终端中运行：\nflatpak permission-set screenshot screenshot \"\" yes\n");
}
inline QString portalCancelled() { return QStringLiteral("已停止等待桌面的截屏服务，屏幕没有截取。"); }
inline QString portalPictureTooLarge() { return QStringLiteral("桌面的截屏服务交来的图片远大于屏幕，不予读取，屏幕没有截取。"); }
inline QString portalBadFile() { return QStringLiteral("桌面的截屏服务交来的文件不是可用的屏幕截图，屏幕没有截取。"); }

// The notice shown while the portal keeps the program waiting.
inline QString waitingForPortal()
{
    return QStringLiteral("正在等待桌面的截屏服务……\n桌面可能正在询问是否允许截屏，请在它的窗口中回答。");
}
inline QString stopWaiting() { return QStringLiteral("停止等待"); }

// The screen cast (ScreenCast portal, frames over PipeWire).
inline QString noScreenCast()
{
    return QStringLiteral("此桌面没有提供屏幕共享服务（xdg-desktop-portal 的 ScreenCast），无法用它截取屏幕。");
}
inline QString screenCastTimedOut() { return QStringLiteral("桌面的屏幕共享服务没有及时回应，屏幕没有截取。"); }
inline QString screenCastFailed() { return QStringLiteral("桌面的屏幕共享服务未能截取屏幕。"); }
inline QString screenCastNoFrame() { return QStringLiteral("屏幕共享没有及时送来画面，屏幕没有截取。"); }
inline QString screenCastWrongMonitor(const QSize& frame, const QSize& monitor)
{
    return QStringLiteral("共享的画面为 %1×%2 像素，与主显示器的 %3×%4 像素不符：下次截屏时请选择主显示器。")
        .arg(frame.width()).arg(frame.height()).arg(monitor.width()).arg(monitor.height());
}

inline QString cannotReachCompositor(const QString& detail)
{
    return QStringLiteral("无法连接到桌面的 Wayland 合成器，屏幕无法截取。(%1)").arg(detail);
}
inline QString compositorConnectionLost(const QString& detail)
{
    return QStringLiteral("与桌面 Wayland 合成器的连接已断开，屏幕无法截取。(%1)").arg(detail);
}
// `seconds`: how long the program waited; `waitingFor`: for what.
inline QString compositorSilent(double seconds, const QString& waitingFor)
{
    return QStringLiteral("桌面的 Wayland 合成器在 %1 秒内没有回应，屏幕无法截取。(waiting for %2)").arg(seconds).arg(waitingFor);
}
inline QString screenCopyFailed(const QString& detail)
{
    return QStringLiteral("桌面的 Wayland 合成器未能复制屏幕画面。(%1)").arg(detail);
}
inline QString noScreenCopy()
{
    return QStringLiteral("此桌面的合成器不提供屏幕复制，无法用它截取屏幕。(no zwlr_screencopy_manager_v1)");
}
// `copyFailure`: why the compositor's screen copy cannot be had. The portal
// takes screenshots through the compositor's own service, which only GNOME
// Shell and KWin offer.
inline QString noScreenshotRoute(const QString& copyFailure)
{
    return copyFailure
        + QStringLiteral("\n此桌面也没有能截屏的桌面门户（xdg-desktop-portal 需要 GNOME Shell 或 KWin），屏幕无法截取。"
                         "(neither org.gnome.Shell.Screenshot nor org.kde.KWin on the session bus)");
}
inline QString noOutputToCopy()
{
    return QStringLiteral("找不到可以截取的显示器。(the compositor lists no wl_output)");
}

} // namespace platform::texts
