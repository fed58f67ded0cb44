/*
 * Finds the folder and entry a path finally names by following symbolic links by hand, one per
 * round. Each round opens the folder part, looks at the entry without following it, and either
 * returns it or takes the link's text as the next path. The result carries the open folder, so
 * later work by entry name stays in that folder even if its path is renamed.
 */
#include "SafeFileWriteTarget.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform::safe_write {

namespace {

// As many links as the system follows in one lookup.
const int MaxLinks = 40;

struct PathParts {
    QByteArray folder;
    QByteArray name;
};

PathParts splitPath(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {".", path};
    // "/a" gives "/" and "a"; "docs/a" gives "docs" and "a"; "docs/" gives an empty name, which
    // findFileTarget refuses.
    return {slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

std::optional<QByteArray> readLinkAt(int folder, const QByteArray& name)
{
    char text[4096];
    const ssize_t length = readlinkat(folder, name.constData(), text, sizeof text);
    // A text that fills the buffer may have been cut short, so it counts as unreadable.
    if (length <= 0 || size_t(length) == sizeof text)
        return std::nullopt;
    return QByteArray(text, int(length));
}

} // namespace

std::optional<FileTarget> findFileTarget(const QByteArray& path)
{
    // A link's text is read relative to the folder that holds the link.
    FileDescriptor linkFolder;
    QByteArray linkFolderPath;
    QByteArray text = path;
    for (int links = 0; links <= MaxLinks; ++links) {
        const PathParts parts = splitPath(text);
        if (parts.name.isEmpty())
            return std::nullopt;
        // An absolute link text starts again from the root; the first round has no link folder and
        // uses the working directory.
        const bool relative = !text.startsWith('/') && linkFolder.isOpen();
        FileDescriptor folder(openat(relative ? linkFolder.get() : AT_FDCWD, parts.folder.constData(),
                                     O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder.isOpen())
            return std::nullopt;
        const QByteArray folderPath = relative ? linkFolderPath + '/' + parts.folder : parts.folder;

        struct stat info {};
        if (fstatat(folder.get(), parts.name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // A missing entry is a free name, also at the end of a dangling link; other errors
            // leave the target unknown.
            if (errno != ENOENT)
                return std::nullopt;
            return FileTarget{std::move(folder), folderPath, parts.name, std::nullopt};
        }
        if (!S_ISLNK(info.st_mode))
            return FileTarget{std::move(folder), folderPath, parts.name, info};

        const std::optional<QByteArray> linkText = readLinkAt(folder.get(), parts.name);
        if (!linkText)
            return std::nullopt;
        text = *linkText;
        linkFolder = std::move(folder);
        linkFolderPath = folderPath;
    }
    return std::nullopt; // a loop, or too long a chain
}

} // namespace platform::safe_write
