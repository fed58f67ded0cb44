#pragma once

class QWidget;

namespace platform {

// Tells the window manager, before the hidden top-level `window` is mapped
// again, whether to show it normal or minimised (the initial state of its X
// WM_HINTS). Qt maps a hidden window as soon as its minimised state is
// cleared and only then updates the hint, so a window manager that reads the
// hint first would bring the window back minimised. Does nothing off X11.
void setInitialStateHint(const QWidget* window, bool minimised);

// Tells the window manager, before the top-level `window` (which has no
// frame) is mapped, that it offers no minimise: its Motif hints list every
// function but that one (Qt lists none for a frameless window, which a window
// manager takes as all), and its first window type is a toolbar's, which
// window managers do not minimise. Does nothing off X11.
void setNoMinimizeHint(const QWidget* window);

} // namespace platform
