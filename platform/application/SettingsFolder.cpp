/*
 * Makes a private temporary folder and removes it through the destructor or an exit handler,
 * whichever runs first. The constructor clears the folders of dead processes, then creates its own
 * and keeps the path twice: in the object and in a static that the handler reads. The destructor
 * empties that static, so the handler then has nothing to do.
 */
#include "SettingsFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The folder to remove when the process ends through exit() before the
// folder's owner could: only one settings folder lives at a time.
QByteArray& folderToRemoveAtExit()
{
    static QByteArray path;
    return path;
}

void removeFolder(const QByteArray& path)
{
    if (!path.isEmpty())
        QDir(QFile::decodeName(path)).removeRecursively();
}

void removeAtExit()
{
    removeFolder(folderToRemoveAtExit());
}

bool processRuns(pid_t pid)
{
    // Signal 0 only tests for the process; EPERM means that it exists but belongs to another user.
    return kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

SettingsFolder::SettingsFolder(const QString& programName)
{
    const QString tempFolder = QDir::tempPath();
    removeLeftBehind(tempFolder, programName);

    QByteArray pattern = QFile::encodeName(
        QStringLiteral("%1/%2-%3-XXXXXX").arg(tempFolder, programName).arg(getpid()));
    // mkdtemp writes the final name over the X's in place; on failure m_path stays empty and
    // isValid() is false.
    if (!mkdtemp(pattern.data()))
        return;
    m_path = QFile::decodeName(pattern);
    folderToRemoveAtExit() = pattern;
    // The static path was constructed just above, so it is destroyed only after the handler has
    // run.
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(removeAtExit); });
}

SettingsFolder::~SettingsFolder()
{
    if (m_path.isEmpty())
        return;
    removeFolder(QFile::encodeName(m_path));
    folderToRemoveAtExit().clear();
}

void SettingsFolder::removeLeftBehind(const QString& tempFolder, const QString& programName)
{
    const QRegularExpression name(QStringLiteral("^%1-(\\d+)-[A-Za-z0-9]{6}$")
                                      .arg(QRegularExpression::escape(programName)));
    const QDir folder(tempFolder);
    for (const QString& entry : folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QRegularExpressionMatch match = name.match(entry);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qlonglong pid = match.captured(1).toLongLong(&ok);
        struct stat info {};
        const QByteArray path = QFile::encodeName(folder.filePath(entry));
        // The range is checked before the cast: 4294967297 would wrap to pid 1, and pid 0 would
        // make kill() test the caller's own process group.
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid_t(pid) == getpid()
            || lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()
            || processRuns(pid_t(pid)))
            continue;
        removeFolder(path);
    }
}

} // namespace platform
