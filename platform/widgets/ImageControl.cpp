#include "ImageControl.h"

#include "Hint.h"
#include "graphics/JpegDecoder.h"
#include "screen/ScreenSource.h"

#include <QHelpEvent>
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
    return devicePixelRatioF() * m_pictureScale;
}

void ImageControl::setPictureScale(qreal scale)
{
    if (scale == m_pictureScale)
        return;
    m_pictureScale = scale;
    update();
}

QSize ImageControl::deviceSize() const
{
    const qreal ratio = pixelRatio();
    return QSize(qRound(width() * ratio), qRound(height() * ratio));
}

QPointF ImageControl::windowDeviceOrigin() const
{
    return mapTo(window(), QPointF(0, 0)) * pixelRatio();
}

QPoint ImageControl::deviceOrigin() const
{
    const QPointF at = windowDeviceOrigin();
    return QPoint(qRound(at.x()), qRound(at.y()));
}

const Bitmap& ImageControl::canvas()
{
    if (!m_picture.graphic())
        m_picture.setBitmap(Bitmap(deviceSize().width(), deviceSize().height(), platform::screen().pixelFormat()));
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

void ImageControl::showEvent(QShowEvent* event)
{
    QWindow* handle = window()->windowHandle();
    if (handle && handle != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        handle->installEventFilter(this);
        m_watchedWindow = handle;
    }
    QWidget::showEvent(event);
}

bool ImageControl::event(QEvent* event)
{
    // The image's hint belongs to the whole control: it stays where it showed
    // while the pointer rests anywhere on the image, and goes after the hint
    // pause. (A band over the image shows its own hint first.)
    if (event->type() == QEvent::ToolTip && !toolTip().isEmpty()) {
        showHint(static_cast<QHelpEvent*>(event)->globalPos(), toolTip(), this, rect());
        return true;
    }
    return QWidget::event(event);
}

bool ImageControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<const QMouseEvent*>(event);
            m_windowPointer = {int(event->type()), mouse->timestamp(), mouse->position()};
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ImageControl::paintEvent(QPaintEvent* event)
{
    const Bitmap* bitmap = m_picture.graphic();
    if (!bitmap || bitmap->isEmpty())
        return;
    const qreal ratio = pixelRatio();
    const QPointF actual = windowDeviceOrigin();                   // where Qt paints this control
    const QPoint first = deviceOrigin() + pictureOffset(*bitmap);  // where the picture's pixel (0, 0) goes

    // Only the exposed part, in device pixels: a band moving over a 4K picture
    // repaints the strips it touches, not the picture.
    const QRectF exposed(actual + QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio);
    const QRect source = exposed.translated(-QPointF(first)).toAlignedRect().intersected(bitmap->image().rect());
    if (source.isEmpty())
        return;
    const QRectF target((QPointF(first + source.topLeft()) - actual) / ratio, QSizeF(source.size()) / ratio);
    QPainter painter(this);
    // Only with a picture scale does the picture meet the device pixels
    // other than one to one.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_pictureScale != 1);
    painter.drawImage(target, bitmap->image(), source);
}

QPoint ImageControl::toPixels(const QMouseEvent* event) const
{
    const qreal ratio = pixelRatio();
    const QPointF inWindow = mapTo(window(), event->position());
    // The window's own record of this event, when it is this one, has the
    // device pixel; the widget's position is rounded to a logical pixel.
    const WindowPointer& seen = m_windowPointer;
    const bool same = seen.timestamp == event->timestamp() && qAbs(seen.position.x() - inWindow.x()) <= 1
        && qAbs(seen.position.y() - inWindow.y()) <= 1
        && (seen.type == int(event->type()) || event->type() == QEvent::MouseButtonDblClick);
    const QPointF device = (same ? seen.position : inWindow) * ratio - QPointF(deviceOrigin());
    return QPoint(qRound(device.x()), qRound(device.y()));
}

void ImageControl::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = toPixels(event);
    emit mouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event); // the second press of a double click is a press like any other
}

void ImageControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = toPixels(event);
    emit mouseMove(event->modifiers(), at.x(), at.y());
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = toPixels(event);
    const QPoint global = event->globalPosition().toPoint();
    emit mouseUp(event->button(), event->modifiers(), at.x(), at.y());
    if (event->button() == Qt::RightButton && m_popupMenu)
        m_popupMenu->popup(global);
}

} // namespace platform
