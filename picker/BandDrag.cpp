/*
 * Passes the pointer to the band first, then frames the shape from the bounds the band holds; no
 * coordinates are kept here.
 */
#include "BandDrag.h"

#include "SelectionBand.h"
#include "widgets/BandShape.h"
#include "widgets/ImageControl.h"

BandDrag::BandDrag(SelectionBand& band, platform::ImageControl& image, platform::BandShape& shape, QObject* window)
    : QObject(window)
    , m_band(band)
    , m_image(image)
    , m_shape(shape)
{
}

void BandDrag::press(int X, int Y)
{
    m_band.pressBand(X, Y);
    m_shape.frame(m_band.bandBounds(), m_image, m_band.bandVisible());
}

void BandDrag::move(int X, int Y)
{
    if (m_band.moveBand(X, Y))
        m_shape.frame(m_band.bandBounds(), m_image, true);
}

void BandDrag::release(const std::function<void(const QRect& cut)>& cut)
{
    const QRect rect = m_band.releaseBand();
    if (!rect.isEmpty())
        cut(rect);
    // Runs after a plain click too, so the shape goes even when nothing was cut.
    m_shape.frame(rect, m_image, false);
}
