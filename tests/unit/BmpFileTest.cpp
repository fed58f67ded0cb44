/*
 * Checks the BMP writer from two sides. A 3 x 2 picture is compared byte for byte with a file
 * written out by hand, and pictures in seven pixel formats are saved, decoded by Pillow in a
 * Python process and compared with the pixels of the bitmaps they came from. The second check
 * catches mistakes that a reader sharing the writer's code could hide. Empty bitmaps have a test
 * of their own.
 */
#include "ChildProcess.h"
#include "TestPictures.h"
#include "graphics/BmpFile.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using platform::Bitmap;
using platform::PixelFormat;

Bitmap threeByTwo(PixelFormat format)
{
    QImage pixels(3, 2, platform::storageFormat(format));
    // The eighteen channel values all differ, so a swapped channel, pixel or row changes the
    // bytes.
    const QRgb colours[2][3] = {{qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)},
                                {qRgb(10, 11, 12), qRgb(13, 14, 15), qRgb(16, 17, 18)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            pixels.setPixel(x, y, colours[y][x]);
    return Bitmap::adopt(pixels, format);
}

QByteArray header(int bpp)
{
    // One header serves both depths because the pixel data has the same size: at 24 bits a row is
    // 9 bytes padded to 12, at 32 bits it is 3 x 4 = 12, and two rows make 24. With the 54 bytes
    // of headers that is 78.
    QByteArray h = QByteArray::fromHex("424d"         // "BM"
                                       "4e000000"     // file size 78
                                       "00000000"     // reserved
                                       "36000000"     // rows at 54
                                       "28000000"     // information header 40
                                       "03000000"     // width
                                       "02000000"     // height, bottom-up
                                       "0100"         // planes
                                       "0000"         // bits per pixel (below)
                                       "00000000"     // uncompressed
                                       "18000000"     // image size 24
                                       "00000000" "00000000" "00000000" "00000000");
    // Low byte of the little-endian 16-bit depth field at offset 28; the high byte stays 0.
    h[28] = char(bpp);
    return h;
}

TEST(BmpFile, ThreeByTwoAt24And32BitsIs78BytesWithRowsAt54)
{
    // Pixels are stored blue, green, red, so (10, 11, 12) becomes 0c0b0a. The three zero bytes pad
    // the row to a multiple of four.
    const QByteArray at24 = header(24) + QByteArray::fromHex("0c0b0a" "0f0e0d" "121110" "000000"  // bottom row first
                                                             "030201" "060504" "090807" "000000");
    // The fourth byte of a pixel must be 0, not the ff that an opaque QRgb carries there.
    const QByteArray at32 = header(32) + QByteArray::fromHex("0c0b0a00" "0f0e0d00" "12111000"
                                                             "03020100" "06050400" "09080700");
    EXPECT_EQ(platform::bmpFileBytes(threeByTwo(PixelFormat::Bgr24)).toHex(), at24.toHex());
    EXPECT_EQ(platform::bmpFileBytes(threeByTwo(PixelFormat::Xrgb32)).toHex(), at32.toHex());
}

// Zero width and zero height are tried separately, one through the bytes and one through the file.
TEST(BmpFile, AnEmptyBitmapGivesNoBytesAndWritesNoFile)
{
    QTemporaryDir folder;
    const QString name = folder.filePath("empty.bmp");
    EXPECT_TRUE(platform::bmpFileBytes(Bitmap(0, 5, PixelFormat::Bgr24)).isEmpty());
    platform::saveBmpFile(Bitmap(7, 0, PixelFormat::Xrgb32), name);
    EXPECT_FALSE(QFile::exists(name));
}

struct Decoded {
    QSize size;
    QByteArray rgb; // three bytes a pixel, top row first
};

// Pillow's reading of BMP files, as RGB, in one run of Python.
QList<Decoded> decodeWithPillow(const QStringList& files)
{
    // For each file the script prints a line with width, height and byte count, then the raw
    // pixels: 13 x 7 gives "13 7 273". The count is needed because pixel bytes may themselves be
    // newlines. A failed assert or an unreadable file ends Python with a non-zero exit code.
    const char* script =
        "import sys\n"
        "from PIL import Image\n"
        "for name in sys.argv[1:]:\n"
        "    im = Image.open(name)\n"
        "    assert im.format == 'BMP', im.format\n"
        "    rgb = im.convert('RGB').tobytes()\n"
        "    sys.stdout.buffer.write(b'%d %d %d\\n' % (im.size + (len(rgb),)))\n"
        "    sys.stdout.buffer.write(rgb)\n";
    std::vector<std::string> argv = {SYSTEM_PYTHON, "-c", script};
    for (const QString& file : files)
        argv.push_back(file.toStdString());
    const CommandResult run = runCommand(argv);
    QList<Decoded> decoded;
    // The empty list makes the caller's size check fail, so a broken run cannot pass for a good
    // one.
    if (run.exitCode != 0)
        return decoded;
    qsizetype at = 0;
    while (at < run.output.size()) {
        const qsizetype newline = run.output.indexOf('\n', at);
        const QList<QByteArray> head = run.output.mid(at, newline - at).split(' ');
        const qsizetype length = head.value(2).toLongLong();
        decoded.append({QSize(head.value(0).toInt(), head.value(1).toInt()), run.output.mid(newline + 1, length)});
        // Skips the pixels by their count, which puts the position on the next file's head line.
        at = newline + 1 + length;
    }
    return decoded;
}

// What a 5-5-5 pixel of the file holds, from the bitmap's own bits.
QRgb fiveBitsEach(const Bitmap& bitmap, int x, int y)
{
    const quint16 p = reinterpret_cast<const quint16*>(bitmap.image().constScanLine(y))[x];
    // Green has six bits here, at bits 5 to 10. Shifting by 6 drops the lowest, so a green of 45
    // is compared as 22, on the same five-bit scale as red and blue.
    if (bitmap.format() == PixelFormat::Rgb565)
        return qRgb(p >> 11, (p >> 6) & 31, p & 31);
    return qRgb((p >> 10) & 31, (p >> 5) & 31, p & 31);
}

TEST(BmpFile, EveryDepthReadsBackThroughAnIndependentReader)
{
    QTemporaryDir folder;
    const PixelFormat formats[] = {PixelFormat::Xrgb32, PixelFormat::Bgr24, PixelFormat::Rgb565, PixelFormat::Rgb555,
                                   PixelFormat::Indexed8, PixelFormat::Indexed4, PixelFormat::Indexed1};
    // 13 pixels wide pads the rows at every depth; 1 wide is mostly padding.
    const QSize sizes[] = {QSize(13, 7), QSize(1, 3), QSize(40, 1)};

    // Kept until after the loops, so that a single Python run can decode all the files; bitmaps,
    // names and decoded results share one index.
    QList<Bitmap> bitmaps;
    QStringList names;
    for (PixelFormat format : formats) {
        for (QSize size : sizes) {
            const Bitmap bitmap = patternBitmap(size, format, size.width());
            // The name holds a space and Chinese characters, so saving under such names is tested
            // as well.
            const QString name = folder.filePath(QString::fromUtf8("屏幕 %1 %2x%3.bmp")
                                                     .arg(int(format)).arg(size.width()).arg(size.height()));
            platform::saveBmpFile(bitmap, name);
            const QByteArray file = fileBytes(name);
            // Must stop the test here, as the next checks read header fields up to offset 50.
            ASSERT_GE(file.size(), 54) << name.toStdString();
            EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 28), bitmap.bitsPerPixel());
            // The number of colour table entries: 256, 16 or 2 for the indexed depths, and 0 for
            // the depths without a table.
            EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 46),
                      bitmap.bitsPerPixel() <= 8 ? 1u << bitmap.bitsPerPixel() : 0u);
            bitmaps.append(bitmap);
            names.append(name);
        }
    }

    const QList<Decoded> decoded = decodeWithPillow(names);
    ASSERT_EQ(decoded.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const Bitmap& bitmap = bitmaps[i];
        const QSize size = bitmap.size();
        ASSERT_EQ(decoded[i].size, size);
        ASSERT_EQ(decoded[i].rgb.size(), size.width() * size.height() * 3);
        const bool sixteen = bitmap.bitsPerPixel() == 16;
        int wrong = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const auto* got = reinterpret_cast<const uchar*>(decoded[i].rgb.constData()) + 3 * (y * size.width() + x);
                QRgb seen = qRgb(got[0], got[1], got[2]);
                QRgb expected = bitmap.pixelColor(x, y);
                // A reader widens five bits to eight, and how it fills the low three is its own
                // choice. Only the top five bits of a channel are therefore compared.
                if (sixteen) {
                    seen = qRgb(got[0] >> 3, got[1] >> 3, got[2] >> 3);
                    expected = fiveBitsEach(bitmap, x, y);
                }
                // Counts all the mismatches but prints the first three, so a wholly wrong picture
                // does not flood the log. The count goes up only where the colours differ.
                if (seen != expected && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << seen << " != " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
