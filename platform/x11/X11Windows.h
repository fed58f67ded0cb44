#pragma once

#include "session/Desktop.h"

namespace platform {

// Qt's windows on an X server (an X session's, or the XWayland of a Wayland
// session): the server and its window manager are asked directly, over Qt's
// own connection.
class X11Windows : public WindowSystem {
public:
    QString name() const override { return QStringLiteral("x11"); }
    std::unique_ptr<WindowLeaving> watchLeaving(const QWidget* window) const override;
    std::optional<QMargins> frameExtentsBeforeMapping(const QWidget* window) const override;
    void setInitialStateHint(const QWidget* window, bool minimised) const override;
    void setNoMinimizeHint(const QWidget* window) const override;
    bool showsWindowsToUser() const override { return true; }
    // Qt cannot paint on a display of 256 colours or fewer: every window would
    // stay blank.
    bool canPaintOn(PixelFormat format) const override;
    // Qt only warns when its claim fails, and keeps saying that it owns the
    // clipboard: the server is asked instead.
    std::unique_ptr<ClipboardClaim> claimClipboard() const override;
    bool keeperCanServeAfterExit() const override { return true; }
    // The clipboard's owner window, where the program owns the clipboard and no
    // clipboard manager takes it over.
    QString clipboardKeeperClaim() const override;
    // The system tray selection of the program's screen has an owner.
    bool hasOwnTray() const override;
};

// The keeper's side on X: serves `picture` on the clipboard from a new
// connection until another program takes it, unless another program has taken
// it since the program that made `claim` ended. Returns the exit status.
int serveClipboardOnX(const QImage& picture, const QString& claim, int argc, char** argv);

} // namespace platform
