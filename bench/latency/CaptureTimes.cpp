/*
 * Compares a piece of a screen picture with the pixels wanted there and words the first mismatch
 * for an error message.
 */
#include "CaptureTimes.h"

QString firstDifference(const QImage& shown, QPoint at, const QImage& expected, const QRect& skipped)
{
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    // The wanted piece must lie wholly inside the shown picture; this also keeps the row pointers
    // below within `a`.
    if (!QRect(QPoint(0, 0), a.size()).contains(QRect(at, b.size())))
        return QStringLiteral("%1 x %2 shown, %3 x %4 at %5,%6 expected")
            .arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height()).arg(at.x()).arg(at.y());
    for (int y = 0; y < b.height(); ++y) {
        const auto* got = reinterpret_cast<const QRgb*>(a.constScanLine(at.y() + y)) + at.x();
        const auto* want = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < b.width(); ++x)
            if (((got[x] ^ want[x]) & 0xffffff) && !skipped.contains(x, y))
                return QStringLiteral("pixel %1,%2 is #%3, expected #%4")
                    .arg(x).arg(y).arg(got[x] & 0xffffff, 6, 16, QLatin1Char('0')).arg(want[x] & 0xffffff, 6, 16, QLatin1Char('0'));
    }
    // A null string, which callers test with isNull().
    return {};
}
