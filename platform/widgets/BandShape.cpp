#include "BandShape.h"

#include "Hint.h"
#include "ImageControl.h"

#include <QHelpEvent>
#include <QPainter>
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

// One strip of the frame: a widget over the logical pixels that hold it, which
// mixes exactly the strip's device pixels (the image's pixels, where the image
// has a picture scale).
class BandShape::Edge : public QWidget {
public:
    explicit Edge(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    // `strip` in the window's device pixels, `ratio` of them to a logical pixel.
    void place(const QRect& strip, const QColor& colour, qreal ratio)
    {
        m_strip = strip;
        m_colour = colour;
        m_ratio = ratio;
        const QPoint parentAt = parentWidget()->mapTo(window(), QPoint(0, 0));
        const int left = int(std::floor(strip.left() / ratio));
        const int top = int(std::floor(strip.top() / ratio));
        const int right = int(std::ceil((strip.left() + strip.width()) / ratio));
        const int bottom = int(std::ceil((strip.top() + strip.height()) / ratio));
        setGeometry(QRect(QPoint(left, top) - parentAt, QSize(right - left, bottom - top)));
        show();
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const qreal ratio = m_ratio;
        QPainter painter(this);
        painter.scale(1 / ratio, 1 / ratio); // device pixels from here on
        // Where Qt paints this widget, which on a scaled display may lie between
        // device pixels: the strip is placed so that it lands on whole ones.
        const QPointF at = mapTo(window(), QPointF(0, 0)) * ratio;
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        painter.fillRect(QRectF(m_strip).translated(-at), m_colour);
    }

private:
    QRect m_strip;
    QColor m_colour;
    qreal m_ratio = 1;
};

BandShape::BandShape(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void BandShape::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (!visible)
        for (Edge* edge : m_edges)
            edge->hide();
}

void BandShape::frame(const QRect& rect, ImageControl& image, bool visible)
{
    if (m_image != &image) {
        if (m_image)
            m_image->removeEventFilter(this);
        m_image = &image;
        image.installEventFilter(this); // its hints, see eventFilter
    }
    m_bounds = rect.translated(image.deviceOrigin());
    if (!visible || m_bounds.isEmpty() || !parentWidget()) {
        hide();
        return;
    }
    while (m_edges.size() < 4)
        m_edges.append(new Edge(parentWidget()));
    const QList<QRect> strips = frameStrips(m_bounds, m_penWidth);
    for (int i = 0; i < m_edges.size(); ++i) {
        if (i < strips.size())
            m_edges[i]->place(strips[i], m_penColor, image.pixelRatio());
        else
            m_edges[i]->hide();
    }
    const qreal ratio = image.pixelRatio();
    const QPoint parentAt = parentWidget()->mapTo(window(), QPoint(0, 0));
    setGeometry(QRect(QPoint(int(m_bounds.left() / ratio), int(m_bounds.top() / ratio)) - parentAt, QSize(0, 0)));
    QWidget::setVisible(true);
}

bool BandShape::eventFilter(QObject* watched, QEvent* event)
{
    // The band takes no mouse, so the pointer resting over it is over the
    // image: the band's hint shows while the pointer is inside the band.
    auto* image = watched == m_image ? qobject_cast<ImageControl*>(watched) : nullptr;
    if (image && event->type() == QEvent::ToolTip && isVisible() && !toolTip().isEmpty()) {
        const auto* help = static_cast<const QHelpEvent*>(event);
        const qreal ratio = image->pixelRatio();
        const QPointF inWindow = image->mapTo(image->window(), QPointF(help->pos())) * ratio;
        if (m_bounds.contains(inWindow.toPoint())) {
            const QRect band(image->mapFrom(image->window(), QPoint(int(m_bounds.left() / ratio), int(m_bounds.top() / ratio))),
                             QSize(int(std::ceil(m_bounds.width() / ratio)), int(std::ceil(m_bounds.height() / ratio))));
            showHint(help->globalPos(), toolTip(), image, band);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace platform
