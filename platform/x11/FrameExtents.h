#pragma once

#include <QMargins>
#include <optional>

class QWidget;

namespace platform {

// The widths of the frame the window manager will put around `window`, in the
// display's pixels, asked for before the window is first mapped, so that it can
// be placed and sized by its outer frame. No window manager (or no X11) means
// no frame: zero margins. Empty when a window manager runs but does not say.
std::optional<QMargins> frameExtentsBeforeMapping(const QWidget* window);

} // namespace platform
