#include "SaveFormat.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* name;
    PathStyle style;
    const char* extension;
    const char* code;
    SaveFormat format;
};

constexpr PathStyle Posix = PathStyle::Posix;
constexpr PathStyle Windows = PathStyle::Windows;
constexpr SaveFormat Bmp = SaveFormat::Bmp;
constexpr SaveFormat Jpeg = SaveFormat::Jpeg;
constexpr SaveFormat Refused = SaveFormat::Unsupported;

// u8 literals are char8_t in C++20; the rule works on plain UTF-8 bytes.
#define U8(text) reinterpret_cast<const char*>(u8##text)

const FormatCase formatCases[] = {
    {"/home/li/shot.bmp", Posix, ".bmp", "bmp", Bmp},
    {"/home/li/shot.jpg", Posix, ".jpg", "jpg", Jpeg},
    {"/home/li/shot.bmpx", Posix, ".bmpx", "bmp", Bmp},
    {"/home/li/shot.jpg2", Posix, ".jpg2", "jpg", Jpeg},
    {"/home/li/shot.jpeg", Posix, ".jpeg", "jpe", Refused},
    {"/home/li/shot.JPG", Posix, ".JPG", "JPG", Refused},
    {"/home/li/shot.Bmp", Posix, ".Bmp", "Bmp", Refused},
    {"/home/li/shot.bm", Posix, ".bm", "bm", Refused},
    {"/home/li/shot.", Posix, ".", "", Refused},
    {"/home/li/shot", Posix, "", "", Refused},
    {"/home/old.pics/shot", Posix, "", "", Refused},
    {"/home/li/shot.png.bmp", Posix, ".bmp", "bmp", Bmp},
    {"/home/li/.bmp", Posix, ".bmp", "bmp", Bmp},
    {"shot.jpg", Posix, ".jpg", "jpg", Jpeg},
    {"", Posix, "", "", Refused},
    // Chinese folder and file names: no byte of theirs counts.
    {U8("/home/李/截图.文件夹/屏幕.bmp"), Posix, ".bmp", "bmp", Bmp},
    {U8("/home/李/截图.文件夹/屏幕"), Posix, "", "", Refused},
    {U8("/home/李/屏幕.jpg"), Posix, ".jpg", "jpg", Jpeg},
    {U8("/home/李/屏幕.图片文件"), Posix, U8(".图片文件"), U8("图片文"), Refused},
    {U8("/home/李/屏幕.j图"), Posix, U8(".j图"), U8("j图"), Refused},
    // On Windows the backslash and the drive colon end the search as well.
    {"D:\\old.pics\\shot", Windows, "", "", Refused},
    {"D:\\pics\\shot.bmp", Windows, ".bmp", "bmp", Bmp},
    {"D:shot", Windows, "", "", Refused},
    {"D:.jpg", Windows, ".jpg", "jpg", Jpeg},
    {U8("D:\\截图.目录\\屏幕"), Windows, "", "", Refused},
    // ...but not here, where they are ordinary characters of a name.
    {"/home/li/old.pics\\shot", Posix, ".pics\\shot", "pic", Refused},
    {"/home/li/a.b:jpg", Posix, ".b:jpg", "b:j", Refused},
};

TEST(SaveFormat, ExtensionAndFormatCodeDecideTheFormat)
{
    for (const FormatCase& c : formatCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileExtension(c.name, c.style), c.extension);
        EXPECT_EQ(formatCode(fileExtension(c.name, c.style)), c.code);
        EXPECT_EQ(saveFormatFor(c.name, c.style), c.format);
    }
}

} // namespace
