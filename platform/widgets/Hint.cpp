#include "Hint.h"

#include <QApplication>
#include <QPointer>
#include <QRect>
#include <QToolTip>
#include <QWidget>

namespace platform {

namespace {

struct ShownHint {
    QPointer<QWidget> widget;
    QRect area;
};

ShownHint& shown()
{
    static ShownHint hint;
    return hint;
}

// Qt keeps a tip that shows the same text for the same widget where it is, and
// only fades one out on request: the tip window itself is taken away instead.
void takeAwayShownTip()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->inherits("QTipLabel"))
            delete window;
}

} // namespace

void showHint(const QPoint& globalPos, const QString& text, QWidget* widget, const QRect& area)
{
    ShownHint& last = shown();
    if (QToolTip::isVisible() && (last.widget != widget || last.area != area || QToolTip::text() != text))
        takeAwayShownTip();
    last = {widget, area};
    QToolTip::showText(globalPos, text, widget, area, HintHidePause);
}

} // namespace platform
