#pragma once

#include "OutputLayout.h"
#include "graphics/Bitmap.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>

namespace platform {

class WaylandDisplay;

// The outputs of the desktop, for the screen sources that are handed the
// desktop's picture rather than reading outputs themselves (the portals):
// from the compositor where the program reaches it, since it knows each
// output's device size also at a fractional scale, which Qt does not tell;
// else Qt's screens.
class DesktopOutputs {
public:
    using Layout = std::function<QList<OutputInfo>()>;

    // `layout` lists the outputs (empty: as said above).
    explicit DesktopOutputs(Layout layout = {});
    ~DesktopOutputs();
    DesktopOutputs(DesktopOutputs&&) noexcept;

    QList<OutputInfo> list() const { return m_layout(); }
    // Which of `outputs` shows Qt's primary screen (-1: none).
    static int primaryOf(const QList<OutputInfo>& outputs);
    // The primary output's rectangle in device pixels (empty: no output).
    QRect primaryMonitor() const;
    // The size that holds every output's device rectangle.
    QSize virtualDesktop() const;

private:
    std::unique_ptr<WaylandDisplay> m_display;
    Layout m_layout;
};

// Qt's screens as outputs: their places, and their sizes in device pixels.
QList<OutputInfo> qtScreenOutputs();

// For the sources that read one whole monitor at a time: the part of `rect`
// (in the desktop's device pixels) that lies on the monitor whose picture is
// `picture`, placed at `origin`; an empty bitmap where no part does.
Bitmap partOfMonitor(const Bitmap& picture, QPoint origin, const QRect& rect);

} // namespace platform
