/*
 * Draws a deterministic test picture from arithmetic alone, so a test can work out the expected
 * colour of a pixel without keeping the picture.
 */
#include "TestPictures.h"

QRgb patternColour(int x, int y, int seed)
{
    return qRgb((x * 7 + y * 3 + seed) & 0xff, (x * 2 + y * 5 + 40 + seed * 3) & 0xff, ((x ^ y) * 3 + seed) & 0xff);
}

platform::Bitmap patternBitmap(QSize size, platform::PixelFormat format, int seed)
{
    if (platform::isIndexed(format)) {
        const int entries = 1 << platform::bitsPerPixel(format);
        QList<QRgb> colours;
        for (int i = 0; i < entries; ++i)
            colours.append(qRgb((i * 37 + 11) & 0xff, (i * 91 + 200) & 0xff, (255 - i * 53) & 0xff));
        // The index is red plus x, modulo the table size: it steps by 8 to the right and by 3
        // downwards. Red's wrap at 256 does no harm, since 2, 16 and 256 entries all divide it.
        QImage indices(size, QImage::Format_Indexed8);
        indices.setColorTable(colours);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                indices.scanLine(y)[x] = uchar((qRed(patternColour(x, y, seed)) + x) % entries);
        return platform::Bitmap::adopt(indices, format);
    }
    QImage rgb(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(rgb.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = patternColour(x, y, seed);
    }
    return platform::Bitmap::adopt(rgb, format);
}
