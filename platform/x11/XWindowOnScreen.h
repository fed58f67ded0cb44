#pragma once

#include "session/Desktop.h"

#include <QtGlobal>

class QWidget;

namespace platform {

// The X windows through which a top-level window shows on the screen: the
// window itself and the frame a window manager has put around it, as they are
// when this is made. Off X11, or for a window never shown, there are none.
class XWindowOnScreen : public WindowLeaving {
public:
    explicit XWindowOnScreen(const QWidget* window);

    // After the window has been hidden: returns once neither the window nor its
    // frame is viewable any more (the server no longer draws them), or the frame
    // is gone. A window manager unmaps the frame on its own time; this waits for
    // it, up to `timeoutMs`.
    void waitUntilOffScreen(int timeoutMs = 2000) const override;

private:
    quint32 m_window = 0;
    quint32 m_frame = 0;
};

} // namespace platform
