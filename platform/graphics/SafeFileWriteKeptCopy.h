#pragma once

// The copy of a file's old bytes that an in-place write keeps until the new
// bytes are all there: named after the file and the process that made it,
// beside the file (hidden) or, where the file's folder takes no new file, in
// the user's state folder. A copy outlives a process killed mid-write, so the
// next write into the same folder removes what a dead process left and is no
// longer needed.

#include "SafeFileWriteFiles.h"

#include <QByteArray>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace platform::safe_write {

class KeptCopy {
public:
    // Creates an empty copy for the file `name` in `folder`: beside it, else
    // in the state folder. nullopt when neither takes a new file. It has no
    // name until published, where the file system allows.
    static std::optional<KeptCopy> create(int folder, const QByteArray& folderPath, const QByteArray& name);
    ~KeptCopy();
    KeptCopy(KeptCopy&& other) noexcept;
    KeptCopy& operator=(KeptCopy&&) = delete;

    int fd() const { return m_file.get(); }

    // Gives the complete copy its name; false when it cannot have one.
    bool publish();

    // Marks the copy as no longer needed: the file holds its new bytes. A copy
    // so marked that a killed process left is removed by the next write.
    void markDone();
    // Undoes markDone: the file's old bytes are needed again.
    void markNeeded();
    // Leaves the copy for good (the old bytes could not be put back); returns
    // its path.
    QByteArray keep();

private:
    KeptCopy(FileDescriptor folder, QByteArray folderPath, QByteArray fileName, bool hidden, FileDescriptor file);
    // Takes the first free name of the copy's names through `take`.
    bool nameIt(const std::function<bool(const QByteArray&)>& take);
    void rename(bool done);

    FileDescriptor m_folder;
    QByteArray m_folderPath; // empty once kept
    QByteArray m_fileName;   // of the file it is a copy of
    bool m_hidden = true;    // beside the file; else in the state folder
    QByteArray m_name;       // empty while unnamed, and once kept
    FileDescriptor m_file;
};

// The name a copy of `fileName` kept by process `pid` takes (`serial` tells
// apart copies of files of the same name), hidden or not, and its name once
// marked done; cut to fit a folder entry.
QByteArray keptCopyName(const QByteArray& fileName, pid_t pid, int serial, bool hidden, bool done);

// What a kept copy's name tells: its maker, whether it is marked done, and
// the name of the file it is a copy of (nullopt when cut).
struct KeptCopyName {
    pid_t pid = 0;
    bool done = false;
    std::optional<QByteArray> fileName;
};
std::optional<KeptCopyName> parseKeptCopyName(const QByteArray& entry, bool hidden);

// Removes from `folder` the copies that processes no longer running left
// and that hold nothing the user could lose: those marked done, and those
// whose file (beside them) still holds the same bytes. Another copy may hold
// the only old content of its file and stays.
void removeStaleCopies(int folder, bool hidden);

// The user's state folder of this program ($XDG_STATE_HOME/<program>, else
// ~/.local/state/<program>); nullopt when it can be neither found nor made.
std::optional<QByteArray> stateFolder(bool create);

} // namespace platform::safe_write
