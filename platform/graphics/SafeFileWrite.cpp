#include "SafeFileWrite.h"

#include "SafeFileWriteTarget.h"
#include "Texts.h"
#include "core/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace platform {

namespace {

using namespace safe_write;

PlatformError cannotCreate(const QString& fileName)
{
    return PlatformError(texts::cannotCreateFile(fileName));
}

PlatformError writeError()
{
    return PlatformError(texts::streamWriteError());
}

enum class Outcome {
    Done,
    CannotCreate, // nothing was written
    WriteFailed,  // the bytes did not all reach the disk; what was there is there still
    LookAgain,    // the name changed while it was being written
};

struct Bytes {
    const char* data;
    size_t size;
};

// A free name: the complete file appears under it at once, and only if the
// name is still free by then.
Outcome createFile(const FileTarget& target, Bytes bytes)
{
    TemporaryFile file(target.folder.get(), target.folderPath, 0666, TemporaryFile::Kind::Unnamed);
    if (!file.isOpen())
        return Outcome::CannotCreate;
    if (!writeAllAt(file.fd(), bytes.data, bytes.size, 0) || fsync(file.fd()) != 0)
        return Outcome::WriteFailed;
    if (!file.takeName(target.name, TemporaryFile::Over::NoReplace))
        return errno == EEXIST ? Outcome::LookAgain : Outcome::CannotCreate;
    return Outcome::Done;
}

// The usual way over an existing file: a complete new one, with the old
// one's owner, mode and attributes, takes its place in one step. nullopt
// where that is not possible without changing the file as its users see it:
// other names of it would keep the old bytes, the folder takes no new file,
// or the owner or an attribute cannot be given to the new one.
std::optional<Outcome> replaceFile(const FileTarget& target, int old, const struct stat& oldInfo, Bytes bytes)
{
    if (oldInfo.st_nlink != 1)
        return std::nullopt;
    TemporaryFile file(target.folder.get(), target.folderPath, 0600, TemporaryFile::Kind::Unnamed);
    if (!file.isOpen())
        return std::nullopt;
    if (!writeAllAt(file.fd(), bytes.data, bytes.size, 0))
        return Outcome::WriteFailed;
    // After the bytes: writing a file drops its set-user-ID bit and capabilities.
    if (!giveAttributes(old, oldInfo, file.fd()))
        return std::nullopt;
    if (fsync(file.fd()) != 0)
        return Outcome::WriteFailed;

    struct stat now {};
    if (fstatat(target.folder.get(), target.name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(now, oldInfo))
        return Outcome::LookAgain;
    if (!file.takeName(target.name, TemporaryFile::Over::Replace))
        return std::nullopt; // a folder that lets only owners rename, say
    return Outcome::Done;
}

// Over the file itself. Its old bytes first go aside, beside it or else in
// the temporary folder, under a name that outlives a crash; if the new bytes
// do not all get written, the old ones are put back. Only a copy that could
// not be put back stays, and the log says where.
Outcome writeInPlace(const FileTarget& target, int file, const struct stat& info, Bytes bytes)
{
    FileDescriptor reader(openat(target.folder.get(), target.name.constData(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat readerInfo {};
    if (!reader.isOpen() || fstat(reader.get(), &readerInfo) != 0 || !sameFile(readerInfo, info))
        return Outcome::CannotCreate;

    const QByteArray tempPath = QFile::encodeName(QDir::tempPath());
    const FileDescriptor tempFolder(open(tempPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    auto aside = std::make_unique<TemporaryFile>(target.folder.get(), target.folderPath, 0600, TemporaryFile::Kind::Named);
    if (!aside->isOpen() && tempFolder.isOpen())
        aside = std::make_unique<TemporaryFile>(tempFolder.get(), tempPath, 0600, TemporaryFile::Kind::Named);
    if (!aside->isOpen())
        return Outcome::CannotCreate;
    if (!copyContent(reader.get(), aside->fd()) || fsync(aside->fd()) != 0)
        return Outcome::WriteFailed;

    if (writeAllAt(file, bytes.data, bytes.size, 0) && ftruncate(file, off_t(bytes.size)) == 0 && fsync(file) == 0)
        return Outcome::Done;
    if (copyContent(aside->fd(), file) && ftruncate(file, readerInfo.st_size) == 0 && fsync(file) == 0)
        return Outcome::WriteFailed;
    qWarning("The earlier content of %s could not be put back; it is kept in %s",
             (target.folderPath + '/' + target.name).constData(), aside->keep().constData());
    return Outcome::WriteFailed;
}

// An existing entry: only a regular file is written, and a FIFO or a device
// is never even opened.
Outcome writeOver(const FileTarget& target, Bytes bytes)
{
    if (!S_ISREG(target.existing->st_mode))
        return Outcome::CannotCreate;
    // Not following a link here: one that took the file's place since it
    // was looked at means looking again.
    FileDescriptor file(openat(target.folder.get(), target.name.constData(),
                               O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen())
        return errno == ELOOP || errno == ENOENT ? Outcome::LookAgain : Outcome::CannotCreate;
    struct stat info {};
    if (fstat(file.get(), &info) != 0)
        return Outcome::CannotCreate;
    if (!S_ISREG(info.st_mode) || !sameFile(info, *target.existing))
        return Outcome::LookAgain;

    if (const std::optional<Outcome> replaced = replaceFile(target, file.get(), info, bytes))
        return *replaced;
    return writeInPlace(target, file.get(), info, bytes);
}

} // namespace

void writeFileSafely(const QString& fileName, const void* data, size_t size)
{
    const Bytes bytes{static_cast<const char*>(data), size};
    // Someone else may change the name while it is written; a few looks settle it.
    for (int look = 0; look < 3; ++look) {
        const std::optional<FileTarget> target = findFileTarget(QFile::encodeName(fileName));
        if (!target)
            throw cannotCreate(fileName);
        switch (target->existing ? writeOver(*target, bytes) : createFile(*target, bytes)) {
        case Outcome::Done:
            return;
        case Outcome::CannotCreate:
            throw cannotCreate(fileName);
        case Outcome::WriteFailed:
            throw writeError();
        case Outcome::LookAgain:
            break;
        }
    }
    throw cannotCreate(fileName);
}

} // namespace platform
