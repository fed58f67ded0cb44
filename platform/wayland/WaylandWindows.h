#pragma once

#include "session/Desktop.h"

namespace platform {

// Qt's windows on a Wayland compositor (Qt's wayland platform).
class WaylandWindows : public WindowSystem {
public:
    QString name() const override { return QStringLiteral("wayland"); }
    // Once the compositor has been told. Qt sends its requests when its event
    // loop runs, so they are sent here (user input stays queued); the
    // compositor takes the window away before it next draws the screen, which
    // is the frame a screen copy or the desktop portal reads. A compositor may
    // still show a window's last picture while it waits for other windows to
    // redraw at a new layout (sway's transactions, up to 200 ms); no client
    // can see that.
    std::unique_ptr<WindowLeaving> watchLeaving(const QWidget* window) const override;
    // Where the compositor offers data control, the selection is followed
    // there (SelectionWatch); elsewhere Qt's word is all there is.
    std::unique_ptr<ClipboardClaim> claimClipboard() const override;
    // CommitAfterConfigure.
    void installFixes(QObject* application) const override;
};

} // namespace platform
