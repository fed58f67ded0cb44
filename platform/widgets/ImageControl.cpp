#include "ImageControl.h"

#include "graphics/JpegDecoder.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace platform {

ImageControl::ImageControl(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);                         // moves count with no button held
    setContextMenuPolicy(Qt::PreventContextMenu);   // the menu opens on the release instead
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(&m_picture, &Picture::changed, this, &ImageControl::pictureChanged);
}

qreal ImageControl::pixelRatio() const
{
    return devicePixelRatioF();
}

QSize ImageControl::deviceSize() const
{
    const qreal ratio = pixelRatio();
    return QSize(qRound(width() * ratio), qRound(height() * ratio));
}

QPoint ImageControl::deviceOrigin() const
{
    const qreal ratio = pixelRatio();
    return QPoint(qRound(x() * ratio), qRound(y() * ratio));
}

const Bitmap& ImageControl::canvas()
{
    if (!m_picture.graphic())
        m_picture.setBitmap(Bitmap(deviceSize().width(), deviceSize().height()));
    return *m_picture.graphic();
}

void ImageControl::setCenter(bool on)
{
    m_center = on;
    update();
}

void ImageControl::setPictureFile(const QString& path)
{
    m_picture.setBitmap(loadJpegFile(path));
    m_pictureFile = path;
}

void ImageControl::pictureChanged()
{
    const Bitmap* bitmap = m_picture.graphic();
    if (m_autoSize && bitmap && !bitmap->isEmpty()) {
        const qreal ratio = pixelRatio();
        resize(int(std::ceil(bitmap->width() / ratio)), int(std::ceil(bitmap->height() / ratio)));
    }
    update();
}

QPoint ImageControl::pictureOffset(const Bitmap& bitmap) const
{
    if (!m_center)
        return QPoint(0, 0);
    const QSize room = deviceSize();
    return QPoint((room.width() - bitmap.width()) / 2, (room.height() - bitmap.height()) / 2);
}

void ImageControl::paintEvent(QPaintEvent* event)
{
    const Bitmap* bitmap = m_picture.graphic();
    if (!bitmap || bitmap->isEmpty())
        return;
    const qreal ratio = pixelRatio();
    const QPoint offset = pictureOffset(*bitmap);

    // Only the exposed part, in device pixels: a band moving over a 4K picture
    // repaints the strips it touches, not the picture.
    const QRectF exposed(event->rect().x() * ratio, event->rect().y() * ratio, event->rect().width() * ratio,
                         event->rect().height() * ratio);
    const QRect source = exposed.toAlignedRect().translated(-offset).intersected(bitmap->image().rect());
    if (source.isEmpty())
        return;
    const QRectF target(QPointF(source.topLeft() + offset) / ratio, QSizeF(source.size()) / ratio);
    QPainter painter(this);
    painter.drawImage(target, bitmap->image(), source);
}

QPoint ImageControl::toPixels(QPointF position) const
{
    const qreal ratio = pixelRatio();
    return QPoint(qRound(position.x() * ratio), qRound(position.y() * ratio));
}

void ImageControl::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = toPixels(event->position());
    emit mouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event); // the second press of a double click is a press like any other
}

void ImageControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = toPixels(event->position());
    emit mouseMove(event->modifiers(), at.x(), at.y());
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = toPixels(event->position());
    const QPoint global = event->globalPosition().toPoint();
    emit mouseUp(event->button(), event->modifiers(), at.x(), at.y());
    if (event->button() == Qt::RightButton && m_popupMenu)
        m_popupMenu->popup(global);
}

} // namespace platform
