#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace platform {

class ImageControl;

// The rubber band drawn over an image while the user drags: a rectangle frame of
// `penWidth` pixels along its edges, mixed with what lies beneath as
// NOT(pen XOR screen). A blue pen thus shows blue over white and yellow over
// black, and drawing it twice gives back the screen. The inside is see-through.
// The band is painted over the image only, never into a picture, and lets the
// mouse through to the image under it. Its hint (the tool tip) still shows
// while the pointer rests over the band: the image under it asks the band
// first.
//
// The frame is drawn by four thin widgets beside this one, one per edge, so
// that a move repaints only the strips the edges leave and enter, never the
// picture inside the band. This widget itself has no area; it stands for the
// band (shown while the band is).
class BandShape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor penColor READ penColor WRITE setPenColor)
    Q_PROPERTY(int penWidth READ penWidth WRITE setPenWidth)
public:
    explicit BandShape(QWidget* parent = nullptr);

    QColor penColor() const { return m_penColor; }
    void setPenColor(const QColor& colour) { m_penColor = colour; }
    int penWidth() const { return m_penWidth; }
    void setPenWidth(int width) { m_penWidth = qMax(1, width); }

    // Frames `rect`, given in `image`'s pixels, so that the frame lies exactly on
    // the picture pixels the rectangle covers. A band of zero width or height is
    // not drawn.
    void frame(const QRect& rect, ImageControl& image, bool visible);

    // The framed rectangle in its window's device pixels.
    QRect bounds() const { return m_bounds; }

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Edge;

    QRect m_bounds;
    // The image the band lies over; compared with the objects whose events
    // come by, also one being destroyed, so held as the QObject it is then.
    QPointer<QObject> m_image;
    QColor m_penColor = Qt::blue;
    int m_penWidth = 2;
    QList<Edge*> m_edges;
};

} // namespace platform
