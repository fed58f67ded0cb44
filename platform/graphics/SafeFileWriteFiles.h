#pragma once

// The file-level steps of a safe write: descriptors that close themselves,
// temporaries beside a file, whole writes and the attributes a replaced file
// must keep.

#include <QByteArray>
#include <cstddef>
#include <sys/stat.h>

namespace platform::safe_write {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(other.m_fd)
    {
        other.m_fd = -1;
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    ~FileDescriptor();

    bool isOpen() const { return m_fd >= 0; }
    int get() const { return m_fd; }

private:
    int m_fd = -1;
};

// Two views of the same file (the same inode on the same device).
bool sameFile(const struct stat& a, const struct stat& b);

// Writes all of `bytes` at `offset`; false on a full disk, a size limit or
// an I/O error.
bool writeAllAt(int fd, const char* bytes, size_t size, off_t offset);

// Copies the whole content of `from` into `to` (both at offset 0).
bool copyContent(int from, int to);

// Gives `to` the owner, group, mode and extended attributes (access lists
// among them) that `from`, described by `fromInfo`, has. False when any of
// them cannot be given, so that the file as the user sees it would change.
bool giveAttributes(int from, const struct stat& fromInfo, int to);

// A file being written in a folder: unnamed (O_TMPFILE) where the file
// system allows, so that it leaves nothing behind even if the process dies,
// else under a hidden name of fixed length, whatever the length of the name
// it is for. What has not been given its final name is removed on destruction.
class TemporaryFile {
public:
    TemporaryFile(int folder, mode_t mode);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool isOpen() const { return m_file.isOpen(); }
    int fd() const { return m_file.get(); }

    // Moves it to `name` in its folder: over what holds the name, or only
    // where the name is free (failing with errno EEXIST otherwise).
    enum class Over { Replace, NoReplace };
    bool takeName(const QByteArray& name, Over over);

private:
    static QByteArray hiddenName();

    int m_folder;
    FileDescriptor m_file;
    QByteArray m_name; // empty while unnamed, and once it has its final name
};

} // namespace platform::safe_write
