/*
 * Compares pictures pixel by pixel, row by row from the top, and builds the picture to expect
 * under a selection band.
 */
#include "PictureDifference.h"

QString firstDifferenceOutside(const platform::Bitmap& seen, const platform::Bitmap& expected, const QRect& except)
{
    if (seen.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(seen.width()).arg(seen.height()).arg(expected.width()).arg(expected.height());
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x) {
            if (except.contains(x, y))
                continue;
            // Drops the top byte, so a difference in alpha alone does not count.
            const QRgb a = seen.pixelColor(x, y) & 0xffffff;
            const QRgb b = expected.pixelColor(x, y) & 0xffffff;
            if (a != b)
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x).arg(y).arg(a, 6, 16, QLatin1Char('0')).arg(b, 6, 16, QLatin1Char('0'));
        }
    return {};
}

QString firstDifference(const platform::Bitmap& seen, const platform::Bitmap& expected)
{
    // A null rectangle contains no point, so no pixel is skipped.
    return firstDifferenceOutside(seen, expected, QRect());
}

platform::Bitmap withBand(const platform::Bitmap& picture, const QRect& band)
{
    QImage pixels = picture.image().convertToFormat(QImage::Format_RGB32);
    // A band 10 wide at x 0 has 2 to 7 inside, so columns 0, 1, 8 and 9 belong to the frame.
    const QRect inner = band.adjusted(2, 2, -2, -2);
    // Black turns yellow (0xffff00) and white turns blue; the OR keeps the top byte opaque.
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (!inner.contains(x, y))
                pixels.setPixel(x, y, ~(qRgb(0, 0, 255) ^ pixels.pixel(x, y)) | 0xff000000);
    return platform::Bitmap::adopt(pixels, picture.format());
}
