#include "SafeFileWrite.h"

#include "application/PlatformError.h"
#include "Texts.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

PlatformError cannotCreate(const QString& fileName)
{
    return PlatformError(texts::cannotCreateFile(fileName));
}

PlatformError writeError()
{
    return PlatformError(texts::streamWriteError());
}

// A file being written next to its target. Until it is given a name it is
// unnamed (O_TMPFILE) where the file system allows, so that nothing is left
// behind even if the program dies; elsewhere it has a hidden random name.
// Whatever has not been put in the target's place is removed on destruction.
class TemporaryFile {
public:
    explicit TemporaryFile(const QByteArray& target)
        : m_target(target)
    {
        const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
#ifdef O_TMPFILE
        // Naming it later goes through /proc.
        if (access("/proc/self/fd", F_OK) == 0) {
            m_fd = open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (m_fd >= 0)
                return;
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return; // the folder itself is the problem
        }
#endif
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_name = hiddenName(folder);
            m_fd = open(m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd < 0)
            m_name.clear();
    }

    ~TemporaryFile()
    {
        if (m_fd >= 0)
            close(m_fd);
        if (!m_name.isEmpty())
            unlink(m_name.constData());
    }

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    bool writeAll(const char* bytes, size_t size)
    {
        while (size > 0) {
            const ssize_t put = write(m_fd, bytes, size);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false; // a full disk, a size limit, an I/O error
            bytes += put;
            size -= size_t(put);
        }
        return true;
    }

    // Gives the finished file the target's name, replacing what had it.
    bool replaceTarget()
    {
        if (m_name.isEmpty()) {
            // An unnamed file needs a name before it can be renamed.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
            const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(m_target)).absolutePath());
            for (int attempt = 0; attempt < 100; ++attempt) {
                const QByteArray name = hiddenName(folder);
                if (linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                    m_name = name;
                    break;
                }
                if (errno != EEXIST)
                    return false;
            }
            if (m_name.isEmpty())
                return false;
        }
        if (rename(m_name.constData(), m_target.constData()) != 0)
            return false;
        m_name.clear(); // it is the target now
        return true;
    }

private:
    QByteArray hiddenName(const QByteArray& folder) const
    {
        const QByteArray base = QFile::encodeName(QFileInfo(QFile::decodeName(m_target)).fileName());
        return folder + "/." + base + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    }

    QByteArray m_target;
    QByteArray m_name; // empty while the file is unnamed, or once it is the target
    int m_fd = -1;
};

} // namespace

void writeFileSafely(const QString& fileName, const void* data, size_t size)
{
    // Saving over a symbolic link writes the file it points to.
    const QFileInfo info(fileName);
    const QByteArray target = QFile::encodeName(info.isSymLink() && info.exists() ? info.canonicalFilePath() : fileName);

    struct stat existing {};
    const bool exists = stat(target.constData(), &existing) == 0;
    if (exists && (S_ISDIR(existing.st_mode) || access(target.constData(), W_OK) != 0))
        throw cannotCreate(fileName);

    TemporaryFile file(target);
    if (!file.isOpen())
        throw cannotCreate(fileName);
    if (exists)
        fchmod(file.fd(), existing.st_mode & 07777); // the replaced file's permissions

    if (!file.writeAll(static_cast<const char*>(data), size) || fsync(file.fd()) != 0)
        throw writeError();
    if (!file.replaceTarget())
        throw cannotCreate(fileName);
}

} // namespace platform
