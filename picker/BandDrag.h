#pragma once

#include <QObject>
#include <QRect>
#include <functional>

class SelectionBand;

namespace platform {
class BandShape;
class ImageControl;
}

// The selection band wired to an image control, once for both windows: a
// window's three mouse handlers for its image pass the pointer on to this and
// say only what they do besides. It moves the window's band (its x1..y2) and
// frames the band with the window's band shape, exactly over the picture pixels
// the release will cut.
class BandDrag : public QObject {
public:
    // `band`, `image` and `shape` are the window's and live as long as it does,
    // as this does, a child of `window`.
    BandDrag(SelectionBand& band, platform::ImageControl& image, platform::BandShape& shape, QObject* window);

    // A press anchors a new band at the pointer and shows it.
    void press(int X, int Y);

    // While the band shows, it spans the anchor and the pointer.
    void move(int X, int Y);

    // The band ends: `cut` gets the rectangle to cut from the image when it
    // has an area (a click without a drag, any button, has none), then the
    // band is hidden.
    void release(const std::function<void(const QRect& cut)>& cut);

private:
    SelectionBand& m_band;
    platform::ImageControl& m_image;
    platform::BandShape& m_shape;
};
