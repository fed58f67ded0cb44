// What the screen cast decides without a desktop: how a frame's pixels
// become the display's, and where and how the portal's token is kept.
#include "wayland/PipeWireFrame.h"
#include "wayland/RestoreToken.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <spa/param/video/raw.h>

#include <cstdlib>

namespace {

// Feeds the same two pixels to pipeWireRowToRgb32 in eight layouts and expects one result, so a
// swapped channel shows up under its format number. The layouts with alpha must give the same as
// those with a padding byte: alpha is dropped, not blended.
TEST(PipeWireRow, EveryOfferedLayoutGivesTheSameOpaquePixels)
{
    // Two pixels: (R, G, B) = (0x10, 0x20, 0x30) and (0xf0, 0x80, 0x01), the
    // fourth byte 0x00 or 0x7f, which must not reach the picture.
    struct Case {
        std::uint32_t format;
        unsigned char bytes[8];
    };
    for (const Case& c : {
             Case{SPA_VIDEO_FORMAT_BGRx, {0x30, 0x20, 0x10, 0x00, 0x01, 0x80, 0xf0, 0x7f}},
             Case{SPA_VIDEO_FORMAT_BGRA, {0x30, 0x20, 0x10, 0x00, 0x01, 0x80, 0xf0, 0x7f}},
             Case{SPA_VIDEO_FORMAT_RGBx, {0x10, 0x20, 0x30, 0x00, 0xf0, 0x80, 0x01, 0x7f}},
             Case{SPA_VIDEO_FORMAT_RGBA, {0x10, 0x20, 0x30, 0x00, 0xf0, 0x80, 0x01, 0x7f}},
             Case{SPA_VIDEO_FORMAT_xRGB, {0x00, 0x10, 0x20, 0x30, 0x7f, 0xf0, 0x80, 0x01}},
             Case{SPA_VIDEO_FORMAT_ARGB, {0x00, 0x10, 0x20, 0x30, 0x7f, 0xf0, 0x80, 0x01}},
             Case{SPA_VIDEO_FORMAT_xBGR, {0x00, 0x30, 0x20, 0x10, 0x7f, 0x01, 0x80, 0xf0}},
             Case{SPA_VIDEO_FORMAT_ABGR, {0x00, 0x30, 0x20, 0x10, 0x7f, 0x01, 0x80, 0xf0}},
         }) {
        std::uint32_t row[2] = {};
        // A refused format would leave nothing to compare, so the test ends here. For BGRx the
        // bytes 30 20 10 00 become 0xff102030: red comes from the third byte, and the top byte is
        // ff although the fourth was 00.
        ASSERT_TRUE(platform::pipeWireRowToRgb32(c.format, c.bytes, 2, row)) << "format " << c.format;
        EXPECT_EQ(row[0], 0xff102030u) << "format " << c.format;
        EXPECT_EQ(row[1], 0xfff08001u) << "format " << c.format;
    }
    const unsigned char yuv[4] = {};
    std::uint32_t pixel = 0;
    // YUY2 has no red, green and blue bytes to reorder; the caller learns of it through the false
    // result.
    EXPECT_FALSE(platform::pipeWireRowToRgb32(SPA_VIDEO_FORMAT_YUY2, yuv, 1, &pixel));
}

// Gives each test a RestoreToken on a path of its own; the folder goes with the fixture.
class RestoreTokenFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    // Puts raw bytes in the token's file without going through store, so that load meets content
    // store would not have written.
    void write(const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir folder;
    // Members are initialised in the order they are declared: folder must stand before path, and
    // path before token. The two inner folders do not exist yet, so the first store has to make
    // them.
    const QString path = folder.filePath(QStringLiteral("state/example.test/screencast-restore-token"));
    platform::RestoreToken token{path};
};

TEST_F(RestoreTokenFile, IsKeptForTheUserAloneAndForgotten)
{
    EXPECT_EQ(token.load(), QString()) << "no file yet";
    token.store(QStringLiteral("6f1e0c3a-28b4-4d43-9f5e-0d2b1c8e7a10"));
    EXPECT_EQ(token.load(), QStringLiteral("6f1e0c3a-28b4-4d43-9f5e-0d2b1c8e7a10"));
    // Masking out the owner's read and write bits leaves those of the group, of others and for
    // execution; all must be clear.
    EXPECT_EQ(QFile::permissions(path) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser), 0);
    const QFile::Permissions folderAccess = QFile::permissions(QFileInfo(path).absolutePath());
    EXPECT_EQ(folderAccess & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther), 0);

    token.store(QStringLiteral("second"));
    EXPECT_EQ(token.load(), QStringLiteral("second")) << "a new token replaces the last";
    token.forget();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(token.load(), QString());

    // A file that holds no token is as good as none, and nothing is written
    // in place of a token that is no word.
    for (const QByteArray& content : {QByteArray("two words\n"), QByteArray(300, 'a'), QByteArray("\x01\x02"), QByteArray("\n")}) {
        write(content);
        EXPECT_EQ(token.load(), QString()) << content.toStdString();
    }
    // The last pass of the loop left a file holding a newline, so the check below also demands
    // that a refused token takes the old file away.
    token.store(QStringLiteral("tab\tinside"));
    EXPECT_FALSE(QFile::exists(path));

    // With an empty path there is nowhere to keep a token: store does nothing that load could see.
    platform::RestoreToken nowhere{QString()};
    nowhere.store(QStringLiteral("kept"));
    EXPECT_EQ(nowhere.load(), QString());
}

TEST(RestoreTokenPlace, IsTheStateFolderOfTheProgramsId)
{
    // The environment belongs to the whole process, so both values are put back at the end. The
    // loop uses EXPECT, which lets a failing row run on to that point.
    const QByteArray savedState = qgetenv("XDG_STATE_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    struct Case {
        const char* state;
        const char* home;
        const char* id;
        const char* expected;
    };
    // An empty or relative XDG_STATE_HOME falls back to .local/state under HOME. An id that is
    // empty or holds a slash gives an empty path, so no id can lead out of the state folder.
    for (const Case& c : {
             Case{"/s", "/home/u", "example.test.App", "/s/example.test.App/screencast-restore-token"},
             Case{"", "/home/u", "example.test.App", "/home/u/.local/state/example.test.App/screencast-restore-token"},
             Case{"relative", "/home/u", "example.test.App", "/home/u/.local/state/example.test.App/screencast-restore-token"},
             Case{"/s", "/home/u", "", ""},
             Case{"/s", "/home/u", "../escape", ""},
             Case{"/s", "/home/u", "a/b", ""},
         }) {
        qputenv("XDG_STATE_HOME", c.state);
        qputenv("HOME", c.home);
        EXPECT_EQ(platform::restoreTokenFile(QString::fromUtf8(c.id)), QString::fromUtf8(c.expected))
            << "XDG_STATE_HOME '" << c.state << "', id '" << c.id << "'";
    }
    qputenv("XDG_STATE_HOME", savedState);
    qputenv("HOME", savedHome);
}

} // namespace
