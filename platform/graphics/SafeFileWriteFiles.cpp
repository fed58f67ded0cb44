#include "SafeFileWriteFiles.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace platform::safe_write {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool writeAllAt(int fd, const char* bytes, size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t put = pwrite(fd, bytes, size, offset);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        size -= size_t(put);
        offset += put;
    }
    return true;
}

bool copyContent(int from, int to)
{
    std::vector<char> buffer(1 << 20);
    for (off_t offset = 0;;) {
        const ssize_t got = pread(from, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!writeAllAt(to, buffer.data(), size_t(got), offset))
            return false;
        offset += got;
    }
}

namespace {

// The names of a file's extended attributes; nullopt when they cannot be read.
std::optional<std::vector<std::string>> attributeNames(int fd)
{
    std::vector<char> list;
    for (int attempt = 0; attempt < 3; ++attempt) { // the list may grow meanwhile
        const ssize_t size = flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional(std::vector<std::string>()) : std::nullopt;
        list.resize(size_t(size));
        const ssize_t got = flistxattr(fd, list.data(), list.size());
        if (got >= 0) {
            std::vector<std::string> names;
            for (ssize_t at = 0; at < got; at += ssize_t(std::strlen(list.data() + at)) + 1)
                names.emplace_back(list.data() + at);
            return names;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::vector<char>> attributeValue(int fd, const std::string& name)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::vector<char> value(static_cast<size_t>(size));
        const ssize_t got = fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(size_t(got));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    return std::nullopt;
}

// Makes the extended attributes of `to` those of `from`: an access list or a
// label the new file got from its folder goes, the old file's come over.
bool copyExtendedAttributes(int from, int to)
{
    const auto wanted = attributeNames(from);
    const auto present = attributeNames(to);
    if (!wanted || !present)
        return false;
    for (const std::string& name : *present) {
        if (std::find(wanted->begin(), wanted->end(), name) == wanted->end() && fremovexattr(to, name.c_str()) != 0)
            return false;
    }
    for (const std::string& name : *wanted) {
        const auto value = attributeValue(from, name);
        if (!value || fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0)
            return false;
    }
    return true;
}

} // namespace

bool giveAttributes(int from, const struct stat& fromInfo, int to)
{
    struct stat toInfo {};
    if (fstat(to, &toInfo) != 0)
        return false;
    // Owner first: a change of owner drops the set-user-ID bit and file
    // capabilities, which the mode and the attributes then bring back.
    if ((toInfo.st_uid != fromInfo.st_uid || toInfo.st_gid != fromInfo.st_gid)
        && fchown(to, fromInfo.st_uid, fromInfo.st_gid) != 0)
        return false;
    if (!copyExtendedAttributes(from, to) || fchmod(to, fromInfo.st_mode & 07777) != 0)
        return false;
    // The system may drop a bit without an error (set-group-ID outside the
    // group): look at what the file has now.
    return fstat(to, &toInfo) == 0 && toInfo.st_uid == fromInfo.st_uid && toInfo.st_gid == fromInfo.st_gid
        && (toInfo.st_mode & 07777) == (fromInfo.st_mode & 07777);
}

TemporaryFile::TemporaryFile(int folder, mode_t mode)
    : m_folder(folder)
{
#ifdef O_TMPFILE
    // Naming it later goes through /proc.
    if (access("/proc/self/fd", F_OK) == 0) {
        m_file = FileDescriptor(openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
        if (m_file.isOpen() || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return; // open, or the folder itself is the problem
    }
#endif
    for (int attempt = 0; attempt < 100 && !m_file.isOpen(); ++attempt) {
        const QByteArray name = hiddenName();
        m_file = FileDescriptor(openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (m_file.isOpen())
            m_name = name;
        else if (errno != EEXIST)
            break;
    }
}

TemporaryFile::~TemporaryFile()
{
    if (!m_name.isEmpty())
        unlinkat(m_folder, m_name.constData(), 0);
}

QByteArray TemporaryFile::hiddenName()
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QByteArray name(".saving-");
    for (int i = 0; i < 8; ++i)
        name += digits[QRandomGenerator::global()->bounded(36)];
    return name;
}

bool TemporaryFile::takeName(const QByteArray& name, Over over)
{
    if (m_name.isEmpty()) {
        // Unnamed: linking it in takes a free name only, so a name that is
        // to be replaced goes through a hidden one first.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd());
        if (over == Over::NoReplace)
            return linkat(AT_FDCWD, self.constData(), m_folder, name.constData(), AT_SYMLINK_FOLLOW) == 0;
        for (int attempt = 0; attempt < 100 && m_name.isEmpty(); ++attempt) {
            const QByteArray hidden = hiddenName();
            if (linkat(AT_FDCWD, self.constData(), m_folder, hidden.constData(), AT_SYMLINK_FOLLOW) == 0)
                m_name = hidden;
            else if (errno != EEXIST)
                return false;
        }
        if (m_name.isEmpty())
            return false;
    }
    int moved = renameat2(m_folder, m_name.constData(), m_folder, name.constData(),
                          over == Over::NoReplace ? RENAME_NOREPLACE : 0);
    if (moved != 0 && errno == EINVAL && over == Over::NoReplace) // a file system without it
        moved = renameat(m_folder, m_name.constData(), m_folder, name.constData());
    if (moved != 0)
        return false;
    m_name.clear(); // it is that name now
    return true;
}

} // namespace platform::safe_write
