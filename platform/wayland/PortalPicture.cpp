#include "PortalPicture.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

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
    const qreal scaleX = qreal(screenshot.width()) / layout.width();
    const qreal scaleY = qreal(screenshot.height()) / layout.height();
    const QRect logical = outputs[index].logical.translated(-layout.topLeft());
    const QPoint topLeft(qRound(logical.x() * scaleX), qRound(logical.y() * scaleY));
    const QPoint bottomRight(qRound((logical.x() + logical.width()) * scaleX), qRound((logical.y() + logical.height()) * scaleY));
    QImage part = screenshot.copy(QRect(topLeft, bottomRight - QPoint(1, 1)));
    const QSize pixels = outputs[index].pixels;
    if (!pixels.isEmpty() && part.size() != pixels)
        part = part.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return part;
}

bool isPortalTemporaryFile(const QString& file, const QDateTime& requestedAt)
{
    const QFileInfo info(file);
    if (!info.isFile() || info.isSymLink() || info.ownerId() != getuid())
        return false;
    const QString folder = info.canonicalPath();
    const QString pictures = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)).canonicalFilePath();
    if (!pictures.isEmpty() && (folder == pictures || folder.startsWith(pictures + QLatin1Char('/'))))
        return false;
    const QStringList temporary = {QFileInfo(QDir::tempPath()).canonicalFilePath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")};
    if (!temporary.contains(folder))
        return false;
    // Times on disk may be kept to the second.
    const QDateTime since = requestedAt.addMSecs(-(requestedAt.toMSecsSinceEpoch() % 1000));
    return info.lastModified() >= since;
}

} // namespace platform
