/*
 * Opens a file once and does its reading and checking on that descriptor, so a name later given to
 * another file changes nothing. The file's state at opening is kept in m_info, by which
 * madeSince() judges its origin and remove() recognises it again. Opening and reading report
 * failure through m_error instead of throwing.
 */
#include "PortalFile.h"

#include <QFile>
#include <QImageReader>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Equal times count as not before: on a coarse clock a file can be stamped in the same tick as the
// request.
bool notBefore(const timespec& time, const timespec& since)
{
    return time.tv_sec > since.tv_sec || (time.tv_sec == since.tv_sec && time.tv_nsec >= since.tv_nsec);
}

// Qt's allocation limit is in megabytes: room for a 32-bit picture of `size`.
int megabytesFor(QSize size)
{
    // 1920 x 1080 takes 8294400 bytes, 7 whole megabytes, and so gives 8. The added one also
    // avoids 0, which Qt takes as no limit; the 64-bit product avoids overflow.
    return int(qint64(size.width()) * size.height() * 4 / (1024 * 1024)) + 1;
}

} // namespace

timespec fileClockNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

PortalFile::PortalFile(QString path)
    : m_path(std::move(path))
{
    const QByteArray name = QFile::encodeName(m_path);
    m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0) {
        m_error = QStringLiteral("cannot open \"%1\": %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (fstat(m_fd, &m_info) != 0 || !S_ISREG(m_info.st_mode)) {
        m_error = QStringLiteral("\"%1\" is not a regular file").arg(m_path);
        ::close(m_fd);
        m_fd = -1;
    }
}

PortalFile::~PortalFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QImage PortalFile::read(QSize bound)
{
    if (!isOpen())
        return {};
    QFile file;
    // The descriptor stays this object's to close.
    if (!file.open(m_fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        m_error = QStringLiteral("cannot read \"%1\": %2").arg(m_path, file.errorString());
        return {};
    }
    QImageReader reader(&file);
    const QSize declared = reader.size();
    // A header without a size gives an invalid QSize of -1 x -1, which passes here and meets the
    // allocation limit below.
    if (declared.width() > bound.width() || declared.height() > bound.height()) {
        m_error = QStringLiteral("\"%1\" holds a picture of %2 x %3, more than the %4 x %5 the screen can show")
                      .arg(m_path)
                      .arg(declared.width())
                      .arg(declared.height())
                      .arg(bound.width())
                      .arg(bound.height());
        m_tooLarge = true;
        return {};
    }
    // Also a format whose header tells no size cannot take more than that.
    // Qt keeps one limit for the whole process: it is put back after.
    const int processLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(megabytesFor(bound));
    QImage picture = reader.read();
    QImageReader::setAllocationLimit(processLimit);
    if (picture.isNull())
        m_error = QStringLiteral("cannot read \"%1\": %2").arg(m_path, reader.errorString());
    return picture;
}

bool PortalFile::madeSince(const timespec& requestedAt) const
{
    // Both times are needed: an old file whose mode was changed since the request has a new ctime
    // but keeps its old mtime.
    return isOpen() && S_ISREG(m_info.st_mode) && m_info.st_uid == getuid() && m_info.st_nlink == 1
        && notBefore(m_info.st_mtim, requestedAt) && notBefore(m_info.st_ctim, requestedAt);
}

bool PortalFile::remove()
{
    if (!isOpen())
        return false;
    const QByteArray name = QFile::encodeName(m_path);
    struct stat now {};
    // Another file put under the name since it was opened is not ours.
    if (lstat(name.constData(), &now) != 0 || now.st_dev != m_info.st_dev || now.st_ino != m_info.st_ino)
        return false;
    return ::unlink(name.constData()) == 0;
}

} // namespace platform
