// The copy of a file's old bytes that a write over the file itself keeps
// aside: its name says whose copy it is, and the next write clears only what
// a process no longer running left and nobody can lose.
#include "ChildProcess.h"
#include "graphics/SafeFileWriteKeptCopy.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace platform::safe_write;

// The id of a process that has ended.
pid_t deadProcess()
{
    const pid_t child = fork();
    // The child leaves through _exit, so it neither runs the test program's exit handlers nor
    // flushes its buffers a second time.
    if (child == 0)
        _exit(0);
    // Until it is waited for, an ended child remains as a zombie and its id still counts as in
    // use.
    waitpid(child, nullptr, 0);
    return child;
}

TEST(KeptCopyName, SaysWhoseCopyItIsAndFitsAFolderEntry)
{
    // The last two arguments choose the leading dot and the word: "saving" while the copy is
    // needed, "saved" once it is done with.
    EXPECT_EQ(keptCopyName("shot.bmp", 4321, 1, true, false), ".saving-4321-1-shot.bmp");
    EXPECT_EQ(keptCopyName("shot.bmp", 4321, 2, false, true), "saved-4321-2-shot.bmp");

    // The file name has a dash of its own, so only the dashes after the process id and the number
    // may separate parts.
    const auto parsed = parseKeptCopyName(".saving-4321-1-my-shot.bmp", true);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->pid, 4321);
    EXPECT_FALSE(parsed->done);
    EXPECT_EQ(parsed->fileName, QByteArray("my-shot.bmp"));
    EXPECT_FALSE(parseKeptCopyName("saving-4321-1-shot.bmp", true)) << "hidden beside the file only";
    EXPECT_FALSE(parseKeptCopyName(".saving-abcdefgh", true)) << "a temporary of a new file";
    EXPECT_FALSE(parseKeptCopyName(".saving-0-1-shot.bmp", true));

    // A name of 255 bytes is cut, never inside a character, and then names no file.
    QByteArray longName;
    // Each round adds two characters of 3 bytes, so the name ends at 252 bytes. The prefix takes
    // 15, which leaves room for 240 bytes, or 80 whole characters.
    while (longName.size() < 250)
        longName += "截图";
    const QByteArray cut = keptCopyName(longName, 4321, 1, true, false);
    EXPECT_LE(cut.size(), 255);
    // Keeping a 3-byte character whole costs at most two bytes of the 255.
    EXPECT_GE(cut.size(), 253);
    EXPECT_TRUE(QString::fromUtf8(cut).toUtf8() == cut) << "a character was split";
    const auto parsedCut = parseKeptCopyName(cut, true);
    ASSERT_TRUE(parsedCut);
    // At full length a cut name can't be told from one that just fits, so the parser must not
    // offer it as the name of a file.
    if (cut.size() == 255) {
        EXPECT_FALSE(parsedCut->fileName);
    }
}

TEST(KeptCopy, TheNextWriteRemovesOnlyWhatNobodyCanLose)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.path();
    const pid_t dead = deadProcess();
    const pid_t running = getpid();
    auto copy = [&](pid_t pid, bool done, const char* file) {
        return QString::fromUtf8(keptCopyName(file, pid, 1, true, done));
    };
    // This file differs from the old bytes and the next one equals them; that decides whether an
    // unfinished copy may go.
    ASSERT_TRUE(writeBytes(path + "/shot.bmp", "the new picture"));
    ASSERT_TRUE(writeBytes(path + "/same.bmp", "the old picture"));

    struct Entry {
        QString name;
        QByteArray content;
        bool stays;
        const char* why;
    };
    const Entry entries[] = {
        {copy(dead, true, "shot.bmp"), "the old picture", false, "a dead process's copy marked done"},
        {copy(dead, false, "same.bmp"), "the old picture", false, "a dead process's copy its file still matches"},
        {copy(dead, false, "shot.bmp"), "the old picture", true, "the only old content of a file"},
        {copy(dead, false, "gone.bmp"), "the old picture", true, "the old content of a file no longer there"},
        {copy(running, true, "shot.bmp"), "the old picture", true, "a running process's copy"},
        {QStringLiteral(".saving-x-1-shot.bmp"), "the old picture", true, "another name"},
    };
    for (const Entry& entry : entries)
        ASSERT_TRUE(writeBytes(path + '/' + entry.name, entry.content));
    // A finished copy of a dead process would be removed; here only the owner speaks against it.
    // The number 2 keeps its name apart from the entries above.
    const QString others = QString::fromUtf8(keptCopyName("same.bmp", dead, 2, true, true));
    ASSERT_TRUE(writeBytes(path + '/' + others, "the old picture"));
    // Giving a file to another user needs root.
    ASSERT_EQ(chown(QFile::encodeName(path + '/' + others).constData(), 65534, 65534), 0);

    // An O_PATH descriptor only names the folder and can't be read, so listing the entries takes
    // another open made through it.
    const int fd = open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    removeStaleCopies(fd, true);
    close(fd);

    const QStringList left = folderEntries(path);
    // The folder is compared after a single call, so the copies that go and those that stay are
    // judged side by side.
    for (const Entry& entry : entries)
        EXPECT_EQ(left.contains(entry.name), entry.stays) << entry.why;
    EXPECT_TRUE(left.contains(others)) << "another user's copy";
    EXPECT_TRUE(left.contains("shot.bmp") && left.contains("same.bmp"));
}

} // namespace
