#include "SafeFileWrite.h"

#include "SafeFileWriteKeptCopy.h"
#include "SafeFileWriteTarget.h"
#include "Texts.h"
#include "core/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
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
    TemporaryFile file(target.folder.get(), 0666);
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
    TemporaryFile file(target.folder.get(), 0600);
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

// Whether a file of `size` bytes is within the process's file-size limit;
// past it a write would stop part-way.
bool withinSizeLimit(size_t size)
{
    rlimit limit {};
    return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || size <= limit.rlim_cur;
}

// Over the file itself, so that every name of it gets the new bytes. Whenever
// the process may be killed, the name holds the old picture or the new one
// (followed by the rest of the old, which a reader of a picture never gets
// to), and a copy of the old bytes named after the file lies beside it (or in
// the state folder) until the new bytes are all there:
//   - the old bytes go to the copy, synced;
//   - room for the new bytes is made sure of first (the size limit, the disk's
//     blocks), so that their one write does not stop part-way;
//   - the new bytes are written from the start, in one write;
//   - the copy is marked done, the file cut to its new length and synced, and
//     the copy removed.
// If the new bytes do not all get written, the old ones are put back; a copy
// that could not be put back stays, and `keptAt` says where.
Outcome writeInPlace(const FileTarget& target, int file, const struct stat& info, Bytes bytes, QByteArray* keptAt)
{
    FileDescriptor reader(openat(target.folder.get(), target.name.constData(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat readerInfo {};
    if (!reader.isOpen() || fstat(reader.get(), &readerInfo) != 0 || !sameFile(readerInfo, info))
        return Outcome::CannotCreate;
    if (!withinSizeLimit(bytes.size))
        return Outcome::WriteFailed;

    std::optional<KeptCopy> copy = KeptCopy::create(target.folder.get(), target.folderPath, target.name);
    if (!copy)
        return Outcome::CannotCreate;
    if (!copyContent(reader.get(), copy->fd()) || fsync(copy->fd()) != 0)
        return Outcome::WriteFailed;
    if (!copy->publish())
        return Outcome::CannotCreate;
    const int reserved = fallocate(file, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size));
    if (reserved != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        return Outcome::WriteFailed; // no room: nothing was written

    if (writeAllAt(file, bytes.data, bytes.size, 0)) {
        copy->markDone();
        if (ftruncate(file, off_t(bytes.size)) == 0 && fsync(file) == 0)
            return Outcome::Done;
        copy->markNeeded();
    }
    if (copyContent(copy->fd(), file) && ftruncate(file, readerInfo.st_size) == 0 && fsync(file) == 0)
        return Outcome::WriteFailed;
    *keptAt = copy->keep();
    qWarning("The earlier content of %s could not be put back; it is kept in %s",
             (target.folderPath + '/' + target.name).constData(), keptAt->constData());
    return Outcome::WriteFailed;
}

// An existing entry: only a regular file is written, and a FIFO or a device
// is never even opened.
Outcome writeOver(const FileTarget& target, Bytes bytes, QByteArray* keptAt)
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
    return writeInPlace(target, file.get(), info, bytes, keptAt);
}

// What earlier writes into `target`'s folder, or through the state folder,
// left when their process was killed, and nobody needs any more.
void removeStaleCopiesNear(const FileTarget& target)
{
    removeStaleCopies(target.folder.get(), true);
    if (const std::optional<QByteArray> state = stateFolder(false)) {
        const FileDescriptor folder(open(state->constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (folder.isOpen())
            removeStaleCopies(folder.get(), false);
    }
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
        if (look == 0)
            removeStaleCopiesNear(*target);
        QByteArray keptAt;
        switch (target->existing ? writeOver(*target, bytes, &keptAt) : createFile(*target, bytes)) {
        case Outcome::Done:
            return;
        case Outcome::CannotCreate:
            throw cannotCreate(fileName);
        case Outcome::WriteFailed:
            if (!keptAt.isEmpty())
                throw PlatformError(texts::streamWriteErrorOldContentKept(fileName, QFile::decodeName(keptAt)));
            throw writeError();
        case Outcome::LookAgain:
            break;
        }
    }
    throw cannotCreate(fileName);
}

} // namespace platform
