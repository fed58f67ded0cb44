#pragma once

#include "SafeFileWriteFiles.h"

#include <QByteArray>
#include <optional>
#include <sys/stat.h>

namespace platform::safe_write {

// Where a file name leads once its symbolic links are followed, the way the
// system follows them: a folder and an entry of it that is no link.
struct FileTarget {
    FileDescriptor folder; // opened for lookups only
    QByteArray folderPath; // how it was reached, for messages
    QByteArray name;
    std::optional<struct stat> existing; // what the entry is; none: the name is free
};

// nullopt when the name leads nowhere a file could be: a missing folder, a
// loop of links, a name ending in "/".
std::optional<FileTarget> findFileTarget(const QByteArray& path);

} // namespace platform::safe_write
