/*
 * Relates a screenshot of the whole desktop to the outputs in it: one function cuts out a single
 * output's part, the other gives the largest size such a screenshot is allowed. Both start from
 * the bounding rectangle of the logical layout.
 */
#include "PortalPicture.h"

#include <QtMath>

namespace platform {

QImage outputPart(const QImage& screenshot, const QList<OutputInfo>& outputs, int index)
{
    if (index < 0 || index >= outputs.size())
        return screenshot;
    QRect layout;
    for (const OutputInfo& output : outputs)
        layout |= output.logical;
    if (layout.isEmpty())
        return screenshot;
    // The scale is measured from the screenshot itself, whatever the outputs claim.
    const qreal scaleX = qreal(screenshot.width()) / layout.width();
    const qreal scaleY = qreal(screenshot.height()) / layout.height();
    const QRect logical = outputs[index].logical.translated(-layout.topLeft());
    // Edges are rounded, not sizes, so neighbours meet without gap or overlap: at scale 1.5 an
    // edge at 1001 becomes 1502 for both.
    const QPoint topLeft(qRound(logical.x() * scaleX), qRound(logical.y() * scaleY));
    const QPoint bottomRight(qRound((logical.x() + logical.width()) * scaleX), qRound((logical.y() + logical.height()) * scaleY));
    const QRect partRect(topLeft, bottomRight - QPoint(1, 1));
    // A single output's picture is the whole screenshot: no copy.
    QImage part = partRect == screenshot.rect() ? screenshot : screenshot.copy(partRect);
    const QSize pixels = outputs[index].pixels;
    if (!pixels.isEmpty() && part.size() != pixels)
        part = part.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return part;
}

QSize largestPortalPicture(const QList<OutputInfo>& outputs)
{
    QRect layout;
    qreal scale = 1;
    for (const OutputInfo& output : outputs) {
        layout |= output.logical;
        // The densest output sets the scale for all. One of 1920 x 1080 logical and 2880 x 1620
        // device pixels gives 1.5, and so a limit of 5760 x 3240.
        if (!output.logical.isEmpty() && !output.pixels.isEmpty())
            scale = qMax(scale, qMax(qreal(output.pixels.width()) / output.logical.width(),
                                     qreal(output.pixels.height()) / output.logical.height()));
    }
    if (layout.isEmpty())
        return QSize(16384, 16384);
    return QSize(qCeil(2 * layout.width() * scale), qCeil(2 * layout.height() * scale));
}

} // namespace platform
