/*
 * Holds a file's old bytes while the file is written over in place, and clears away what killed
 * processes left. An entry's name carries its state: a word for needed or done, the writer's pid,
 * a serial and the file name, so a later process can judge it. A copy is made by create, filled
 * through its descriptor, named by publish at the latest, then marked; its destructor removes it
 * unless keep was called first.
 */
#include "SafeFileWriteKeptCopy.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::safe_write {

namespace {

// Later runs read these words back from disk, so keptCopyName, parseKeptCopyName and the literals
// in rename must agree on them.
const char savingWord[] = "saving-";
const char savedWord[] = "saved-";

QByteArray programName()
{
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty()) {
        char path[PATH_MAX];
        const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
        if (length > 0)
            name = QFileInfo(QString::fromLocal8Bit(path, int(length))).fileName();
    }
    return QFile::encodeName(name.toLower());
}

bool makeFolder(const QByteArray& path)
{
    return mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

bool processRuns(pid_t pid)
{
    // Signal 0 only asks whether the process exists; EPERM means it does, under another user. The
    // pid must be positive because kill takes 0 and negative numbers as process groups.
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

// A read error or a short read counts as a difference, so that in doubt removeStaleCopies leaves
// the copy alone.
bool sameContent(int a, int b)
{
    struct stat aInfo {}, bInfo {};
    if (fstat(a, &aInfo) != 0 || fstat(b, &bInfo) != 0 || aInfo.st_size != bInfo.st_size)
        return false;
    std::vector<char> aBytes(1 << 16), bBytes(1 << 16);
    for (off_t offset = 0; offset < aInfo.st_size;) {
        const ssize_t got = pread(a, aBytes.data(), aBytes.size(), offset);
        if (got <= 0 || pread(b, bBytes.data(), size_t(got), offset) != got
            || std::memcmp(aBytes.data(), bBytes.data(), size_t(got)) != 0)
            return false;
        offset += got;
    }
    return true;
}

// Whether the copy `entry` in `folder` holds what its file beside it holds.
bool fileStillHolds(int folder, const QByteArray& entry, const QByteArray& fileName)
{
    const FileDescriptor copy(openat(folder, entry.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const FileDescriptor file(openat(folder, fileName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    return copy.isOpen() && file.isOpen() && fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode)
        && sameContent(copy.get(), file.get());
}

} // namespace

QByteArray keptCopyName(const QByteArray& fileName, pid_t pid, int serial, bool hidden, bool done)
{
    QByteArray name = hidden ? "." : "";
    name += done ? savedWord : savingWord;
    name += QByteArray::number(pid) + '-' + QByteArray::number(serial) + '-';
    const qsizetype room = NAME_MAX - name.size();
    if (fileName.size() <= room)
        return name + fileName;
    // Cut, but never inside a character of a UTF-8 name.
    QByteArray cut = fileName.left(room);
    // Steps back over continuation bytes to the last character's first byte, whose value tells its
    // full length. If the cut ends in 0xC3 alone, one byte of two is there, and it is dropped.
    qsizetype lead = cut.size() - 1;
    while (lead > 0 && (uchar(cut[lead]) & 0xC0) == 0x80)
        --lead;
    const uchar first = uchar(cut[lead]);
    const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (cut.size() - lead < length)
        cut.truncate(lead);
    return name + cut;
}

std::optional<KeptCopyName> parseKeptCopyName(const QByteArray& entry, bool hidden)
{
    QByteArray rest = entry;
    if (hidden != rest.startsWith('.'))
        return std::nullopt;
    if (hidden)
        rest.remove(0, 1);
    KeptCopyName parsed;
    if (rest.startsWith(savingWord)) {
        rest.remove(0, qsizetype(sizeof savingWord - 1));
    } else if (rest.startsWith(savedWord)) {
        rest.remove(0, qsizetype(sizeof savedWord - 1));
        parsed.done = true;
    } else {
        return std::nullopt;
    }
    const QList<QByteArray> parts = rest.split('-');
    if (parts.size() < 3)
        return std::nullopt;
    bool pidOk = false, serialOk = false;
    parsed.pid = pid_t(parts[0].toInt(&pidOk));
    parts[1].toInt(&serialOk);
    if (!pidOk || !serialOk || parsed.pid <= 0)
        return std::nullopt;
    // Taken by offset rather than from the parts, as the file name may itself hold hyphens: in
    // 1234-1-my-pic.bmp it starts at 4 + 1 + 2 = 7.
    const QByteArray fileName = rest.mid(parts[0].size() + parts[1].size() + 2);
    if (!fileName.isEmpty() && entry.size() < NAME_MAX) // one of NAME_MAX bytes may have been cut
        parsed.fileName = fileName;
    return parsed;
}

// Touches only regular files of this user whose process is gone. A done copy then goes unread; a
// needed one goes only when the file beside it has the same bytes, since otherwise it may be the
// last trace of the old content.
void removeStaleCopies(int folder, bool hidden)
{
    // A new descriptor, because closedir closes the one given to fdopendir, and because the
    // caller's may be an O_PATH one, which cannot be listed.
    const int listFd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* list = fdopendir(listFd);
    if (!list) {
        close(listFd);
        return;
    }
    std::vector<QByteArray> stale;
    while (const dirent* entry = readdir(list)) {
        const QByteArray name(entry->d_name);
        const std::optional<KeptCopyName> parsed = parseKeptCopyName(name, hidden);
        struct stat info {};
        if (!parsed || processRuns(parsed->pid) || fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
            continue;
        if (parsed->done || (parsed->fileName && fileStillHolds(folder, name, *parsed->fileName)))
            stale.push_back(name);
    }
    closedir(list);
    for (const QByteArray& name : stale)
        unlinkat(folder, name.constData(), 0);
}

// With create false nothing is made, and the path returned may not exist. With create true parents
// come first, as mkdir makes one level.
std::optional<QByteArray> stateFolder(bool create)
{
    QByteArray home = qgetenv("XDG_STATE_HOME");
    if (!home.startsWith('/')) { // a relative one is to be ignored
        const QByteArray userHome = qgetenv("HOME");
        if (!userHome.startsWith('/'))
            return std::nullopt;
        home = userHome + "/.local/state";
        if (create && !(makeFolder(userHome + "/.local") && makeFolder(home)))
            return std::nullopt;
    } else if (create && !makeFolder(home)) {
        return std::nullopt;
    }
    const QByteArray folder = home + '/' + programName();
    if (create && !makeFolder(folder))
        return std::nullopt;
    return folder;
}

std::optional<KeptCopy> KeptCopy::create(int folder, const QByteArray& folderPath, const QByteArray& name)
{
    auto tryIn = [&](int where, const QByteArray& wherePath, bool hidden) -> std::optional<KeptCopy> {
        // Duplicated so that the copy can still rename or unlink after the caller's descriptor is
        // closed, as stateFd is when create returns.
        FileDescriptor whereFd(fcntl(where, F_DUPFD_CLOEXEC, 0));
        if (!whereFd.isOpen())
            return std::nullopt;
#ifdef O_TMPFILE
        // Unnamed until it is complete (naming it goes through /proc): a copy
        // cut short leaves nothing behind.
        if (access("/proc/self/fd", F_OK) == 0) {
            FileDescriptor file(openat(where, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
            if (file.isOpen())
                return KeptCopy(std::move(whereFd), wherePath, name, hidden, std::move(file));
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return std::nullopt; // the folder takes no new file
        }
#endif
        // Here the entry is named at creation; O_EXCL makes a taken name fail with EEXIST, and
        // nameIt tries the next serial.
        KeptCopy copy(std::move(whereFd), wherePath, name, hidden, FileDescriptor());
        if (!copy.nameIt([&](const QByteArray& copyName) {
                copy.m_file = FileDescriptor(openat(copy.m_folder.get(), copyName.constData(),
                                                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
                return copy.m_file.isOpen();
            }))
            return std::nullopt;
        return copy;
    };
    if (std::optional<KeptCopy> beside = tryIn(folder, folderPath, true))
        return beside;
    const std::optional<QByteArray> state = stateFolder(true);
    if (!state)
        return std::nullopt;
    const FileDescriptor stateFd(open(state->constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!stateFd.isOpen()) {
        rmdir(state->constData());
        return std::nullopt;
    }
    std::optional<KeptCopy> copy = tryIn(stateFd.get(), *state, false);
    if (!copy)
        rmdir(state->constData());
    return copy;
}

KeptCopy::KeptCopy(FileDescriptor folder, QByteArray folderPath, QByteArray fileName, bool hidden, FileDescriptor file)
    : m_folder(std::move(folder))
    , m_folderPath(std::move(folderPath))
    , m_fileName(std::move(fileName))
    , m_hidden(hidden)
    , m_file(std::move(file))
{
}

// The source must end up without name and folder path, or its destructor would unlink the entry
// the new object now owns.
KeptCopy::KeptCopy(KeptCopy&& other) noexcept
    : m_folder(std::move(other.m_folder))
    , m_folderPath(std::move(other.m_folderPath))
    , m_fileName(std::move(other.m_fileName))
    , m_hidden(other.m_hidden)
    , m_name(std::move(other.m_name))
    , m_file(std::move(other.m_file))
{
    other.m_name.clear();
    other.m_folderPath.clear();
}

KeptCopy::~KeptCopy()
{
    if (!m_name.isEmpty() && m_folder.isOpen())
        unlinkat(m_folder.get(), m_name.constData(), 0);
    // The state folder goes again once empty; a folder of the user's stays.
    if (!m_hidden && !m_folderPath.isEmpty())
        rmdir(m_folderPath.constData());
}

// On failure take must leave errno set: EEXIST moves on to the next serial, up to 100, anything
// else ends the search. m_name is set only on success, so the destructor unlinks no entry of
// someone else's.
bool KeptCopy::nameIt(const std::function<bool(const QByteArray&)>& take)
{
    for (int serial = 1; serial <= 100; ++serial) {
        const QByteArray copyName = keptCopyName(m_fileName, getpid(), serial, m_hidden, false);
        if (take(copyName)) {
            m_name = copyName;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Call it once the content is complete and synced: an unnamed file gets its entry here, and linkat
// never replaces one that exists.
bool KeptCopy::publish()
{
    if (!m_name.isEmpty())
        return true;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_file.get());
    return nameIt([&](const QByteArray& copyName) {
        return linkat(AT_FDCWD, self.constData(), m_folder.get(), copyName.constData(), AT_SYMLINK_FOLLOW) == 0;
    });
}

// Once the file has its new bytes it no longer matches the copy, so after a kill only this mark
// lets removeStaleCopies take the copy away.
void KeptCopy::markDone()
{
    rename(true);
}

void KeptCopy::markNeeded()
{
    rename(false);
}

void KeptCopy::rename(bool done)
{
    const bool hidden = m_name.startsWith('.');
    const std::optional<KeptCopyName> parsed = parseKeptCopyName(m_name, hidden);
    if (!parsed || parsed->done == done)
        return;
    // The same name with the other word: the pid, serial and file name stay.
    const qsizetype wordEnd = m_name.indexOf('-');
    // .saving-1234-1-a.bmp has its first hyphen at 7, so -1234-1-a.bmp is kept and .saved goes in
    // front. If renameat fails, m_name still names the real entry for the destructor.
    const QByteArray renamed = (hidden ? QByteArray(".") : QByteArray()) + (done ? "saved" : "saving") + m_name.mid(wordEnd);
    if (renameat(m_folder.get(), m_name.constData(), m_folder.get(), renamed.constData()) == 0)
        m_name = renamed;
}

// Emptying both fields disarms the destructor, so entry and folder stay; the path is put together
// first because it needs them.
QByteArray KeptCopy::keep()
{
    const QByteArray where = m_folderPath + '/' + m_name;
    m_name.clear();
    m_folderPath.clear();
    return where;
}

} // namespace platform::safe_write
