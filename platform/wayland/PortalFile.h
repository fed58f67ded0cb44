#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <ctime>
#include <sys/stat.h>

namespace platform {

// Now, on the clock the kernel stamps files with (the coarse real-time clock,
// which can lag the precise one by a tick): a file written after this moment
// never carries an earlier time.
timespec fileClockNow();

// A file the desktop portal named in its answer. It is opened at once,
// without following a symbolic link and without blocking, and only a regular
// file is kept open: a FIFO or a device named there would otherwise hold the
// program with its windows hidden. Everything after that works on the opened
// file, not on its name.
class PortalFile {
public:
    explicit PortalFile(QString path);
    ~PortalFile();
    PortalFile(const PortalFile&) = delete;
    PortalFile& operator=(const PortalFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    // Why the file is not open, or why read() gave no picture.
    const QString& error() const { return m_error; }

    // The picture in the file, or a null image (error() says why) when it is
    // none or is larger than `bound` on either side: the size in the header
    // is checked before anything is decoded, so a small file that declares a
    // huge picture costs no memory.
    QImage read(QSize bound);
    // Whether read() refused the picture for its size.
    bool tooLarge() const { return m_tooLarge; }

    // Whether this is plainly the file the portal made for a request sent at
    // `requestedAt`, and so the program's to remove: a regular file of this
    // user's, with no other name (link), written and changed since then.
    bool madeSince(const timespec& requestedAt) const;

    // Removes the file's name, if the name still stands for the file opened.
    bool remove();

private:
    QString m_path;
    int m_fd = -1;
    struct stat m_info {};
    QString m_error;
    bool m_tooLarge = false;
};

} // namespace platform
