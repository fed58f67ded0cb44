#pragma once

#include <QString>

class QPoint;
class QRect;
class QWidget;

namespace platform {

// How long a hint stays on the screen once shown, unless the pointer leaves
// its area first.
inline constexpr int HintHidePause = 2500;

// Shows `text` as the hint of `area` (in `widget`'s coordinates), at
// `globalPos`, for HintHidePause. A hint of another area that is still on the
// screen goes at once, so that this one shows at its own place even where
// both say the same; the same hint shown again stays where it is.
void showHint(const QPoint& globalPos, const QString& text, QWidget* widget, const QRect& area);

} // namespace platform
