/*
 * Creates, adopts and copies rectangles of pixels held in a QImage whose format follows the
 * bitmap's layout. Indexed bitmaps take one byte per pixel here, and their colour table travels
 * with the image. cut() makes a white bitmap and fills it through copyRect(), which does the
 * clipping and any conversion between layouts.
 */
#include "Bitmap.h"

#include "core/PlatformError.h"
#include "core/Texts.h"

#include <climits>
#include <cstring>

namespace platform {

namespace {

QList<QRgb> defaultPalette(PixelFormat format)
{
    QList<QRgb> colours;
    switch (format) {
    case PixelFormat::Indexed1:
        colours = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        break;
    case PixelFormat::Indexed4:
        // The sixteen colours of the classic display palette.
        for (int i = 0; i < 16; ++i) {
            // Bits 0, 1 and 2 switch red, green and blue on, bit 3 picks the bright level: index 1
            // is (128, 0, 0), index 9 is (255, 0, 0).
            const int level = (i & 8) ? 255 : 128;
            colours.append(qRgb((i & 1) ? level : 0, (i & 2) ? level : 0, (i & 4) ? level : 0));
        }
        // The loop gives 128 grey for 7 and black for 8, so both greys are set by hand.
        colours[7] = qRgb(192, 192, 192);
        colours[8] = qRgb(128, 128, 128);
        break;
    default:
        // A 6 x 6 x 6 colour cube in steps of 51: index 100 splits into 2, 4, 4 and gives (102,
        // 204, 204). The 40 entries left run from black at 216 to white at 255.
        for (int i = 0; i < 216; ++i)
            colours.append(qRgb((i / 36) * 51, ((i / 6) % 6) * 51, (i % 6) * 51));
        while (colours.size() < 256) {
            const int grey = (colours.size() - 216) * 255 / 39;
            colours.append(qRgb(grey, grey, grey));
        }
        break;
    }
    return colours;
}

int whiteIndex(const QList<QRgb>& palette)
{
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < palette.size(); ++i) {
        const int d = (255 - qRed(palette[i])) + (255 - qGreen(palette[i])) + (255 - qBlue(palette[i]));
        // Strictly less keeps the first of equals: in the default 256 colours white is 215, not
        // 255.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int bytesPerStoredPixel(const QImage& image)
{
    return image.depth() / 8;
}

} // namespace

Bitmap::Bitmap()
    : Bitmap(0, 0, PixelFormat::Xrgb32)
{
}

Bitmap::Bitmap(int width, int height, PixelFormat format, const QList<QRgb>& palette)
    : m_size(qMax(width, 0), qMax(height, 0))
    , m_format(format)
{
    if (isEmpty())
        return;
    m_pixels = QImage(width, height, storageFormat(format));
    if (m_pixels.isNull())
        throw PlatformError(texts::outOfSystemResources(
            QStringLiteral("a %1 x %2 bitmap of %3 bits per pixel").arg(width).arg(height).arg(platform::bitsPerPixel(format))));
    if (isIndexed(format)) {
        const QList<QRgb> colours = palette.isEmpty() ? defaultPalette(format) : palette;
        m_pixels.setColorTable(colours);
        m_pixels.fill(uint(whiteIndex(colours)));
    } else {
        // All bits set is white in each direct layout, and it leaves the top byte of 32-bit pixels
        // at 0xff.
        std::memset(m_pixels.bits(), 0xff, size_t(m_pixels.sizeInBytes()));
    }
}

Bitmap Bitmap::adopt(QImage pixels, PixelFormat format)
{
    Bitmap bitmap(0, 0, format);
    if (pixels.format() != storageFormat(format))
        pixels = pixels.convertToFormat(storageFormat(format));
    bitmap.m_size = pixels.size();
    bitmap.m_pixels = std::move(pixels);
    return bitmap;
}

bool Bitmap::sharesPixelsWith(const Bitmap& other) const
{
    // Two empty bitmaps both point at null and must not count as sharing.
    return !m_pixels.isNull() && m_pixels.constBits() == other.m_pixels.constBits();
}

void Bitmap::copyRect(QPoint destination, const Bitmap& source, const QRect& sourceRect)
{
    if (isEmpty() || source.isEmpty())
        return;

    // Clip the source rectangle to the source bitmap, then to this one.
    QRect from = sourceRect.intersected(source.m_pixels.rect());
    // Moves the target by what was cut off: a source rectangle starting at x = -10 with
    // destination x = 5 is copied from 0 to 15.
    QPoint to = destination + (from.topLeft() - sourceRect.topLeft());
    const QRect fits = QRect(to, from.size()).intersected(m_pixels.rect());
    if (fits.isEmpty())
        return;
    from = QRect(from.topLeft() + (fits.topLeft() - to), fits.size());
    to = fits.topLeft();

    QImage converted;
    const QImage* pixels = &source.m_pixels;
    // Equal indices under different colour tables mean different colours, so such pixels are
    // matched to this bitmap's table first.
    if (source.m_pixels.format() != m_pixels.format()
        || (isIndexed(m_format) && source.m_pixels.colorTable() != m_pixels.colorTable())) {
        converted = source.m_pixels.copy(from).convertToFormat(m_pixels.format(), m_pixels.colorTable());
        pixels = &converted;
        // The converted image holds just the clipped part, so its rows and columns start at 0.
        from.moveTopLeft(QPoint(0, 0));
    }

    const int pixelBytes = bytesPerStoredPixel(m_pixels);
    const size_t rowBytes = size_t(from.width()) * size_t(pixelBytes);
    for (int row = 0; row < from.height(); ++row) {
        const uchar* in = pixels->constScanLine(from.top() + row) + from.left() * pixelBytes;
        uchar* out = m_pixels.scanLine(to.y() + row) + to.x() * pixelBytes;
        std::memcpy(out, in, rowBytes);
    }
}

Bitmap Bitmap::cut(const QRect& rect) const
{
    Bitmap result(rect.width(), rect.height(), m_format, isIndexed(m_format) ? palette() : QList<QRgb>{});
    result.copyRect(QPoint(0, 0), *this, rect);
    return result;
}

} // namespace platform
