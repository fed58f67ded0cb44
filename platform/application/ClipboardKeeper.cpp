#include "ClipboardKeeper.h"

#include "Texts.h"
#include "session/Chooser.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

const char keeperArgument[] = "--keep-clipboard";

// What goes before the pixels on the keeper's standard input.
struct PictureHeader {
    int32_t width;
    int32_t height;
    int32_t bytesPerLine;
};

bool writeAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

bool readAll(int fd, void* data, size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got <= 0)
            return false;
        bytes += got;
        size -= size_t(got);
    }
    return true;
}

// The picture in a file of memory that is nobody's on disk, read from its start.
int pictureFile(const QImage& picture)
{
    const int fd = memfd_create("clipboard picture", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    const PictureHeader header{picture.width(), picture.height(), int32_t(picture.bytesPerLine())};
    if (!writeAll(fd, &header, sizeof header) || !writeAll(fd, picture.constBits(), size_t(picture.sizeInBytes()))
        || lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

QImage readPicture(int fd)
{
    PictureHeader header{};
    if (!readAll(fd, &header, sizeof header) || header.width <= 0 || header.height <= 0 || header.width > 32767
        || header.height > 32767)
        return {};
    QImage picture(header.width, header.height, QImage::Format_RGB32);
    if (picture.isNull() || header.bytesPerLine != picture.bytesPerLine())
        return {};
    if (!readAll(fd, picture.bits(), size_t(picture.sizeInBytes())))
        return {};
    return picture;
}

// Starts the keeper: this very executable, in a session of its own (no
// terminal's hang-up reaches it), the picture on its standard input, its
// output nowhere (nobody waits on a pipe it holds). Nothing waits for it.
bool startKeeper(int picture, const QString& claim, const QStringList& arguments)
{
    std::vector<QByteArray> words;
    words.push_back(arguments.value(0).toLocal8Bit());
    words.push_back(keeperArgument);
    words.push_back(claim.toLocal8Bit());
    for (qsizetype i = 1; i < arguments.size(); ++i)
        words.push_back(arguments[i].toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&files, picture, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // The program ignores this one for itself (EndSignals.h); the keeper
    // writes no files.
    sigset_t asDefault;
    sigemptyset(&asDefault);
    sigaddset(&asDefault, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &asDefault);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t keeper = 0;
    const int failure = posix_spawn(&keeper, "/proc/self/exe", &files, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return failure == 0;
}

// The picture is read once: standard input no longer holds the file it came
// in, so its memory is freed as the program that wrote it lets it go.
void letGoOfInput()
{
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0) {
        dup2(nothing, STDIN_FILENO);
        close(nothing);
    }
}

} // namespace

void keepClipboardAfterExit(const QStringList& arguments)
{
    const QString claim = desktop().windows().clipboardKeeperClaim();
    if (claim.isEmpty())
        return; // not ours to keep, a manager takes it over, or no keeper can serve it
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return;
    const QImage picture = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32);
    const int file = pictureFile(picture);
    if (file < 0)
        return; // no memory left: the picture goes as it would have gone
    startKeeper(file, claim, arguments);
    close(file);
}

bool isClipboardKeeperCall(int argc, char** argv)
{
    return argc >= 3 && std::strcmp(argv[1], keeperArgument) == 0;
}

int runClipboardKeeper(int argc, char** argv)
{
    const QImage picture = readPicture(STDIN_FILENO);
    letGoOfInput();
    if (picture.isNull()) {
        // Started by hand, most likely: say why nothing happens.
        std::fprintf(stderr, "%s: %s\n", argv[0], qPrintable(texts::keeperHasNoPicture()));
        return 1;
    }
    return serveKeptClipboard(QString::fromLocal8Bit(argv[2]), picture, argc, argv);
}

} // namespace platform
