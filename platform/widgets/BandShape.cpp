#include "BandShape.h"

#include "ImageControl.h"

#include <QPainter>
#include <QRegion>
#include <cmath>

namespace platform {

namespace {

// The frame as up to four strips that never overlap: mixing a pixel twice
// would undo it.
QList<QRect> frameStrips(const QRect& r, int pen)
{
    QList<QRect> strips;
    const int top = qMin(pen, r.height());
    const int bottom = qMin(pen, r.height() - top);
    const int side = qMin(pen, r.width());
    const int middle = r.height() - top - bottom;
    strips.append(QRect(r.left(), r.top(), r.width(), top));
    if (bottom > 0)
        strips.append(QRect(r.left(), r.bottom() - bottom + 1, r.width(), bottom));
    if (middle > 0) {
        strips.append(QRect(r.left(), r.top() + top, side, middle));
        const int right = qMin(pen, r.width() - side);
        if (right > 0)
            strips.append(QRect(r.right() - right + 1, r.top() + top, right, middle));
    }
    return strips;
}

} // namespace

BandShape::BandShape(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void BandShape::frame(const QRect& rect, const ImageControl& image, bool visible)
{
    m_bounds = rect.translated(image.deviceOrigin());
    if (!visible || m_bounds.isEmpty()) {
        hide();
        return;
    }
    // The logical pixels that hold the frame, in the parent's coordinates.
    const qreal ratio = image.pixelRatio();
    const QPoint parentAt = parentWidget() ? parentWidget()->mapTo(window(), QPoint(0, 0)) : QPoint(0, 0);
    const int left = int(std::floor(m_bounds.left() / ratio));
    const int top = int(std::floor(m_bounds.top() / ratio));
    const int right = int(std::ceil((m_bounds.left() + m_bounds.width()) / ratio));
    const int bottom = int(std::ceil((m_bounds.top() + m_bounds.height()) / ratio));
    const QRect logical(QPoint(left, top) - parentAt, QSize(right - left, bottom - top));

    // The widget covers only the frame, so a move repaints the strips the frame
    // leaves and enters, not the picture inside it.
    const int edge = int(std::ceil(m_penWidth / ratio)) + 1;
    QRegion mask(QRect(QPoint(0, 0), logical.size()));
    if (logical.width() > 2 * edge && logical.height() > 2 * edge)
        mask -= QRegion(QRect(QPoint(edge, edge), logical.size() - QSize(2 * edge, 2 * edge)));
    setGeometry(logical);
    setMask(mask);
    show();
    raise();
    update();
}

void BandShape::paintEvent(QPaintEvent*)
{
    if (m_bounds.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    QPainter painter(this);
    painter.scale(1 / ratio, 1 / ratio); // device pixels from here on
    // Where Qt paints this widget, which on a scaled display may lie between
    // device pixels: the strips are placed so that they land on whole ones.
    const QPointF at = mapTo(window(), QPointF(0, 0)) * ratio;
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    for (const QRect& strip : frameStrips(m_bounds, m_penWidth))
        painter.fillRect(QRectF(strip).translated(-at), m_penColor);
}

} // namespace platform
