// Saving when the file system says no, without mocking it: folders and files
// the user may not write, a missing folder, a full disk (a file-size limit on
// a child process), and what stays behind afterwards.
#include "ChildProcess.h"
#include "TestPictures.h"
#include "core/PlatformError.h"
#include "graphics/BmpFile.h"
#include "graphics/JpegImage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using platform::Bitmap;
using platform::PixelFormat;

const uid_t Nobody = 65534;

enum class Format { Bmp, Jpeg };

// Saves and returns the error text, or "" when the save went through.
std::string save(Format format, const Bitmap& bitmap, const QString& name)
{
    try {
        if (format == Format::Bmp) {
            platform::saveBmpFile(bitmap, name);
        } else {
            platform::TJPEGImage jpeg;
            jpeg.Assign(bitmap);
            jpeg.SaveToFile(name);
        }
    } catch (const platform::PlatformError& error) {
        return error.message().toStdString();
    }
    return "";
}

// Saves in a child process that runs as an ordinary user: root may write
// anywhere.
std::string saveAsOrdinaryUser(Format format, const Bitmap& bitmap, const QString& name)
{
    return inChildProcess([&] {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0))
            return std::string("could not become an ordinary user");
        return save(format, bitmap, name);
    });
}

class SaveFaults : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The ordinary user must reach the folders below.
        ASSERT_EQ(chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    }

    // A folder under the test's root with the given mode, owned by the
    // ordinary user or by root.
    QString folder(const QString& name, mode_t mode, bool ownedByUser)
    {
        const QString path = root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        const QByteArray native = QFile::encodeName(path);
        if (ownedByUser && geteuid() == 0) {
            EXPECT_EQ(chown(native.constData(), Nobody, Nobody), 0);
        }
        EXPECT_EQ(chmod(native.constData(), mode), 0);
        return path;
    }

    const Bitmap picture = patternBitmap(QSize(64, 48), PixelFormat::Xrgb32);
    QTemporaryDir root;
};

TEST_P(SaveFaults, AReadOnlyFolderGetsCannotCreateFileAndNothingIsCreated)
{
    const QString dir = folder(QString::fromUtf8("只读"), 0555, true);
    const QString name = dir + QString::fromUtf8("/截图.file");
    EXPECT_EQ(saveAsOrdinaryUser(GetParam(), picture, name), "Cannot create file " + name.toStdString());
    EXPECT_TRUE(folderEntries(dir).isEmpty());
}

TEST_P(SaveFaults, AReadOnlyFileIsNotReplaced)
{
    const QString dir = folder("writable", 0777, true);
    const QString name = dir + "/shot.file";
    ASSERT_TRUE(writeBytes(name, "the old picture"));
    ASSERT_EQ(chmod(QFile::encodeName(name).constData(), 0444), 0); // and owned by root

    EXPECT_EQ(saveAsOrdinaryUser(GetParam(), picture, name), "Cannot create file " + name.toStdString());
    EXPECT_EQ(fileBytes(name), "the old picture");
    EXPECT_EQ(folderEntries(dir), QStringList{"shot.file"});
}

TEST_P(SaveFaults, AMissingFolderGetsCannotCreateFile)
{
    const QString name = root.filePath("no such folder/shot.file");
    EXPECT_EQ(save(GetParam(), picture, name), "Cannot create file " + name.toStdString());
    EXPECT_FALSE(QFileInfo::exists(root.filePath("no such folder")));
}

TEST_P(SaveFaults, AFullDiskGetsStreamWriteErrorAndKeepsTheOldFile)
{
    const QString dir = folder("full", 0755, false);
    const QString name = dir + "/shot.file";
    ASSERT_TRUE(writeBytes(name, "the old picture"));

    // Files may grow to 1000 bytes only; past that, write() fails with EFBIG
    // instead of killing the process with SIGXFSZ.
    const std::string error = inChildProcess([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return std::string("no limit");
        return save(GetParam(), picture, name);
    });
    EXPECT_EQ(error, "Stream write error");
    EXPECT_EQ(fileBytes(name), "the old picture");
    EXPECT_EQ(folderEntries(dir), QStringList{"shot.file"}); // no temporary left
}

TEST_P(SaveFaults, AnExistingFileIsReplacedAndKeepsItsPermissions)
{
    const QString dir = folder("existing", 0755, false);
    const QString name = dir + "/shot.file";
    ASSERT_TRUE(writeBytes(name, "the old picture"));
    ASSERT_EQ(chmod(QFile::encodeName(name).constData(), 0640), 0);

    EXPECT_EQ(save(GetParam(), picture, name), "");
    const QByteArray saved = fileBytes(name);
    EXPECT_EQ(saved.left(2), GetParam() == Format::Bmp ? QByteArray("BM") : QByteArray("\xFF\xD8"));
    EXPECT_GT(saved.size(), 100);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(name).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(folderEntries(dir), QStringList{"shot.file"});

    // Saved over a symbolic link, the file it points to gets the picture.
    ASSERT_TRUE(QFile::link(name, dir + "/link.file"));
    EXPECT_EQ(save(GetParam(), patternBitmap(QSize(5, 5), PixelFormat::Bgr24), dir + "/link.file"), "");
    EXPECT_TRUE(QFileInfo(dir + "/link.file").isSymLink());
    EXPECT_NE(fileBytes(name), saved);
    EXPECT_EQ(folderEntries(dir), (QStringList{"link.file", "shot.file"}));
}

INSTANTIATE_TEST_SUITE_P(BmpAndJpeg, SaveFaults, ::testing::Values(Format::Bmp, Format::Jpeg),
                         [](const auto& info) { return info.param == Format::Bmp ? "Bmp" : "Jpeg"; });

} // namespace
