#pragma once

#include "session/Desktop.h"

namespace platform {

// Qt's windows on a Wayland compositor (Qt's wayland platform).
class WaylandWindows : public WindowSystem {
public:
    // `dataControl`: the compositor offers the wlroots data control.
    // `freesHidden`: see freesHiddenWindowSurfaces.
    WaylandWindows(bool dataControl, bool freesHidden)
        : m_dataControl(dataControl)
        , m_freesHidden(freesHidden)
    {
    }
    QString name() const override { return QStringLiteral("wayland"); }
    bool showsWindowsToUser() const override { return true; }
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
    // Through data control a keeper takes the clipboard without an input
    // event of its own (DataControlKeeper.h); elsewhere a Wayland program may
    // take it only in answer to the user's input.
    bool keeperCanServeAfterExit() const override { return m_dataControl; }
    // "wayland", where a keeper can serve and the selection the compositor
    // offers is the program's picture.
    QString clipboardKeeperClaim() const override;
    // On a wlroots compositor: hiding a window already ends its surface on
    // the compositor's side, while Qt keeps every buffer it drew the window
    // in, up to five of the window's size: a compositor holds the buffer it
    // shows until the next one comes, so each repaint in between takes
    // another. A tiling compositor (sway) makes the main window as large as
    // the output, and a hidden main window would hold several screens' worth
    // of pixels all through the capture. GNOME and KDE float the main window
    // at its own small size, so keeping its buffers costs little there; and
    // under GNOME, the picker made anew after the screen cast's dialog did
    // not show the frozen screen (not yet understood), so they keep them.
    bool freesHiddenWindowSurfaces() const override { return m_freesHidden; }

private:
    bool m_dataControl;
    bool m_freesHidden;
};

} // namespace platform
