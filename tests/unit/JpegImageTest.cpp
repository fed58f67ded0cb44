#include "ChildProcess.h"
#include "TestPictures.h"
#include "core/PlatformError.h"
#include "graphics/JpegImage.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

namespace {

using platform::Bitmap;
using platform::PixelFormat;

// The bitmap's pixels as libjpeg-turbo's own tools read them: a binary PPM.
QByteArray ppmOf(const Bitmap& bitmap)
{
    QByteArray ppm = QByteArray("P6\n") + QByteArray::number(bitmap.width()) + ' ' +
                     QByteArray::number(bitmap.height()) + "\n255\n";
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb c = bitmap.pixelColor(x, y);
            ppm.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
        }
    }
    return ppm;
}

// What `cjpeg -quality 90 -dct float -baseline` makes of the same pixels, on
// this machine (the float DCT's bytes depend on the processor's SIMD path).
QByteArray cjpegOf(const Bitmap& bitmap, const QString& folder)
{
    const QString ppm = folder + "/cjpeg-in.ppm";
    const QString jpeg = folder + "/cjpeg-out.jpg";
    if (!writeBytes(ppm, ppmOf(bitmap)))
        return {};
    const CommandResult run = runCommand({"cjpeg", "-quality", "90", "-dct", "float", "-baseline", "-outfile",
                                          jpeg.toStdString(), ppm.toStdString()});
    EXPECT_EQ(run.exitCode, 0) << "cjpeg (libjpeg-turbo-progs) did not run";
    const QByteArray bytes = fileBytes(jpeg);
    QFile::remove(ppm);
    QFile::remove(jpeg);
    return bytes;
}

QByteArray savedJpeg(const Bitmap& bitmap, const QString& name)
{
    platform::TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    jpeg.SaveToFile(name);
    return fileBytes(name);
}

TEST(JpegImage, SameBytesAsCjpegAtEveryDepthAndShape)
{
    QTemporaryDir folder;
    const PixelFormat formats[] = {PixelFormat::Xrgb32, PixelFormat::Bgr24, PixelFormat::Rgb565, PixelFormat::Rgb555,
                                   PixelFormat::Indexed8, PixelFormat::Indexed4, PixelFormat::Indexed1};
    // Partial blocks at both edges, one pixel high or wide, and several MCU rows.
    const QSize sizes[] = {QSize(37, 23), QSize(1, 1), QSize(1, 41), QSize(41, 1), QSize(160, 90)};
    for (PixelFormat format : formats) {
        for (QSize size : sizes) {
            SCOPED_TRACE(testing::Message() << "format " << int(format) << ", " << size.width() << "x" << size.height());
            const Bitmap bitmap = patternBitmap(size, format, size.width() * 7 + size.height());
            const QByteArray ours = savedJpeg(bitmap, folder.filePath(QString::fromUtf8("截图.jpg")));
            const QByteArray theirs = cjpegOf(bitmap, folder.path());
            ASSERT_FALSE(theirs.isEmpty());
            EXPECT_EQ(ours.size(), theirs.size());
            EXPECT_TRUE(ours == theirs);
        }
    }
}

struct Segment {
    uchar marker;
    QByteArray payload; // after the length field
};

// The markers up to SOS (whose payload is the scan header), then EOI if the
// file ends with it.
QList<Segment> segmentsOf(const QByteArray& jpeg)
{
    QList<Segment> segments;
    const auto* bytes = reinterpret_cast<const uchar*>(jpeg.constData());
    if (jpeg.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return segments;
    segments.append(Segment{0xD8, {}});
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && bytes[at] == 0xFF) {
        const uchar marker = bytes[at + 1];
        const int length = qFromBigEndian<quint16>(bytes + at + 2);
        segments.append(Segment{marker, jpeg.mid(at + 4, length - 2)});
        at += 2 + length;
        if (marker == 0xDA)
            break;
    }
    if (bytes[jpeg.size() - 2] == 0xFF && bytes[jpeg.size() - 1] == 0xD9)
        segments.append(Segment{0xD9, {}});
    return segments;
}

// The first row of an 8-bit quantisation table, which the file stores in
// zigzag order.
QList<int> firstRow(const QByteArray& table)
{
    const int zigzagOfFirstRow[8] = {0, 1, 5, 6, 14, 15, 27, 28};
    QList<int> row;
    for (int i : zigzagOfFirstRow)
        row.append(uchar(table[i]));
    return row;
}

TEST(JpegImage, BaselineJfifWithTheQuality90TablesAndTwoByTwoSampling)
{
    QTemporaryDir folder;
    const QByteArray jpeg = savedJpeg(patternBitmap(QSize(37, 23), PixelFormat::Xrgb32), folder.filePath("shot.jpg"));
    const QList<Segment> segments = segmentsOf(jpeg);

    QList<int> markers;
    for (const Segment& s : segments)
        markers.append(s.marker);
    EXPECT_EQ(markers, (QList<int>{0xD8, 0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA, 0xD9}));
    ASSERT_EQ(segments.size(), 11);

    // JFIF 1.01, no unit, density 1:1, no thumbnail.
    EXPECT_EQ(segments[1].payload.toHex(), QByteArray("4a46494600" "0101" "00" "0001" "0001" "00" "00"));

    // 8-bit tables 0 and 1.
    ASSERT_EQ(segments[2].payload.size(), 65);
    ASSERT_EQ(segments[3].payload.size(), 65);
    EXPECT_EQ(segments[2].payload[0], 0);
    EXPECT_EQ(segments[3].payload[0], 1);
    EXPECT_EQ(firstRow(segments[2].payload.mid(1)), (QList<int>{3, 2, 2, 3, 5, 8, 10, 12}));
    EXPECT_EQ(firstRow(segments[3].payload.mid(1)), (QList<int>{3, 4, 5, 9, 20, 20, 20, 20}));

    // SOF0: 8 bits, 23 high, 37 wide; Y 2x2 table 0, Cb and Cr 1x1 table 1.
    EXPECT_EQ(segments[4].payload.toHex(), QByteArray("08" "0017" "0025" "03" "012200" "021101" "031101"));

    // One interleaved scan of the three components.
    EXPECT_EQ(uchar(segments[9].payload[0]), 3);
}

TEST(JpegImage, SavingTwiceGivesIdenticalFiles)
{
    QTemporaryDir folder;
    const Bitmap bitmap = patternBitmap(QSize(300, 200), PixelFormat::Xrgb32, 9);
    const QByteArray first = savedJpeg(bitmap, folder.filePath("first.jpg"));
    const QByteArray second = savedJpeg(bitmap, folder.filePath("second.jpg"));
    EXPECT_GT(first.size(), 1000);
    EXPECT_TRUE(first == second);
}

TEST(JpegImage, AnEmptyBitmapWritesNothing)
{
    QTemporaryDir folder;
    platform::TJPEGImage jpeg;
    jpeg.Assign(Bitmap(0, 10, PixelFormat::Xrgb32));
    jpeg.SaveToFile(folder.filePath("empty.jpg"));
    EXPECT_TRUE(folderEntries(folder.path()).isEmpty());
}

TEST(JpegImage, ALibraryErrorBecomesJpegErrorAndLeavesTheFileAlone)
{
    QTemporaryDir folder;
    const QString name = folder.filePath("wide.jpg");
    ASSERT_TRUE(writeBytes(name, "the old picture"));

    // Wider than the format allows: the library stops at the start of compression.
    platform::TJPEGImage jpeg;
    jpeg.Assign(Bitmap(JPEG_MAX_DIMENSION + 1, 2, PixelFormat::Xrgb32));
    try {
        jpeg.SaveToFile(name);
        ADD_FAILURE() << "no error";
    } catch (const platform::PlatformError& error) {
        EXPECT_EQ(error.message(), QString("JPEG error #%1").arg(int(JERR_IMAGE_TOO_BIG)));
    }
    EXPECT_EQ(fileBytes(name), "the old picture");
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"wide.jpg"});

    // The same object works again afterwards with a picture the format can hold.
    jpeg.Assign(Bitmap(JPEG_MAX_DIMENSION, 1, PixelFormat::Bgr24));
    EXPECT_NO_THROW(jpeg.SaveToFile(name));
    EXPECT_EQ(fileBytes(name).left(2), QByteArray("\xFF\xD8"));
}

} // namespace
