/*
 * Lists outputs through one stored function, settled at construction: the caller's, else the
 * compositor's, else Qt's when connecting fails. The queries call it anew each time and keep no
 * result. partOfMonitor works separately, on a picture already read.
 */
#include "DesktopOutputs.h"

#include "ScreencopyScreen.h"
#include "WaylandDisplay.h"
#include "core/PlatformError.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

DesktopOutputs::DesktopOutputs(Layout layout)
    : m_layout(std::move(layout))
{
    if (m_layout)
        return;
    try {
        m_display = std::make_unique<WaylandDisplay>();
        WaylandDisplay* display = m_display.get();
        // Captures the pointee, not this: moving a DesktopOutputs leaves the WaylandDisplay at its
        // address, so the stored function stays valid.
        m_layout = [display] { return display->outputInfos(); };
    } catch (const PlatformError&) {
        m_layout = qtScreenOutputs;
    }
}

DesktopOutputs::~DesktopOutputs() = default;
DesktopOutputs::DesktopOutputs(DesktopOutputs&&) noexcept = default;

int DesktopOutputs::primaryOf(const QList<OutputInfo>& outputs)
{
    const QtPrimaryScreen primary = qtPrimaryScreen();
    return choosePrimaryOutput(outputs, primary.name, primary.geometry);
}

QRect DesktopOutputs::primaryMonitor() const
{
    const QList<OutputInfo> outputs = list();
    const int index = primaryOf(outputs);
    return index < 0 ? QRect() : deviceRect(outputs[index]);
}

QSize DesktopOutputs::virtualDesktop() const
{
    const QRect all = desktopRect(list());
    // Measured from 0,0, not from the rectangle's left edge. right() is inclusive: 1919 gives
    // width 1920.
    return QSize(all.right() + 1, all.bottom() + 1).expandedTo(QSize(0, 0));
}

QList<OutputInfo> qtScreenOutputs()
{
    QList<OutputInfo> outputs;
    if (!qGuiApp)
        return outputs;
    for (const QScreen* screen : QGuiApplication::screens())
        outputs.append({screen->name(), screen->geometry(), (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize()});
    return outputs;
}

Bitmap partOfMonitor(const Bitmap& picture, QPoint origin, const QRect& rect)
{
    const QRect monitor(origin, picture.size());
    const QRect part = rect.intersected(monitor);
    if (part.isEmpty())
        return Bitmap(0, 0, picture.format());
    // With origin 1920,0, a part at 2000,10 is cut from 80,10 of the picture.
    return part == monitor ? picture : picture.cut(part.translated(-origin));
}

} // namespace platform
