#pragma once

#include "graphics/Picture.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

class QMenu;
class QMouseEvent;

namespace platform {

// An image control: shows its picture unscaled, one picture pixel per device
// pixel (unless given a picture scale), and reports the mouse in the
// picture's pixels.
//
// - autoSize: the control takes the size of every picture with both sides
//   positive; a picture with a zero side leaves it as it is and draws nothing.
// - center: the picture is drawn centred in the control.
// - The hint is the widget's tool tip; the popup menu opens on the release of a
//   right click, after the release has been reported.
class ImageControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(bool center READ center WRITE setCenter)
    Q_PROPERTY(QString pictureFile READ pictureFile WRITE setPictureFile)
public:
    explicit ImageControl(QWidget* parent = nullptr);

    Picture& picture() { return m_picture; }
    const Picture& picture() const { return m_picture; }

    // The bitmap behind the control's drawing surface. A picture that holds no
    // graphic is first given a white bitmap of the control's current size, in
    // the display's layout.
    const Bitmap& canvas();

    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on) { m_autoSize = on; }
    bool center() const { return m_center; }
    void setCenter(bool on);

    // A picture kept with a form description: a JPEG file (usually a ":/"
    // resource) decoded with the program's own JPEG library into the picture.
    QString pictureFile() const { return m_pictureFile; }
    void setPictureFile(const QString& path);

    void setPopupMenu(QMenu* menu) { m_popupMenu = menu; }
    QMenu* popupMenu() const { return m_popupMenu; }

    // How many picture pixels to draw on one of the window's device pixels:
    // 1 (unscaled), unless the compositor scales the window's pixels on their
    // way to the screen (monitorPixelsPerDevicePixel, MonitorScreen.h). A
    // screen picture is then drawn to that scale, so that it lies where the
    // screen showed it, and the mouse is still reported in its own pixels.
    void setPictureScale(qreal scale);

    // The control's size in device pixels, and where in its window's device
    // pixels the picture's pixels start. On a scaled display the control may
    // lie between device pixels; its picture never does. With a picture
    // scale, "device pixels" here are the picture's pixels.
    QSize deviceSize() const;
    QPoint deviceOrigin() const;
    // Picture pixels per logical pixel: the device pixel ratio times the
    // picture scale.
    qreal pixelRatio() const;

signals:
    // Positions are in the control's device pixels; they may lie outside it
    // while a button holds the mouse.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void mouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void pictureChanged();
    QPoint toPixels(const QMouseEvent* event) const;
    QPoint pictureOffset(const Bitmap& bitmap) const;
    QPointF windowDeviceOrigin() const;

    // The last mouse event its window received, in the window's coordinates.
    // Qt hands widgets whole logical pixels; the window still has the device
    // pixel the pointer is on.
    struct WindowPointer {
        int type = 0;
        quint64 timestamp = 0;
        QPointF position;
    };
    WindowPointer m_windowPointer;
    QPointer<QWindow> m_watchedWindow;

    Picture m_picture;
    QMenu* m_popupMenu = nullptr;
    QString m_pictureFile;
    bool m_autoSize = false;
    bool m_center = false;
    qreal m_pictureScale = 1;
};

} // namespace platform
