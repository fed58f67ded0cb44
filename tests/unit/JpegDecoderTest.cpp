/*
 * Decodes the logo from the source tree and checks its size, pixel format and a few colours, then
 * feeds the decoder damaged data. Data without a usable picture must end in a PlatformError that
 * the caller can catch, while a picture cut off within its pixels must still come out at full
 * size.
 */
#include "core/PlatformError.h"
#include "graphics/JpegDecoder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using platform::Bitmap;
using platform::decodeJpeg;

// The About box's logo, as drawn by resources/tools/draw_assets.py.
QByteArray logoFile()
{
    // Found from the path of this source file, so the tests need no copy of the logo beside the
    // program.
    QFile file(QFileInfo(QStringLiteral(__FILE__)).absolutePath() +
               QStringLiteral("/../../resources/forms/uAboutBox.ProgramIcon.jpg"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll();
}

int distance(QRgb a, QRgb b)
{
    // The largest difference in a single channel: (0, 120, 170) against (5, 118, 177) gives 7.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

TEST(JpegDecoder, DecodesTheLogoInItsColours)
{
    const Bitmap logo = decodeJpeg(logoFile());
    EXPECT_EQ(logo.size(), QSize(130, 60));
    EXPECT_EQ(logo.format(), platform::PixelFormat::Bgr24);
    // Points inside the logo's flat areas, with the colours they were drawn in:
    // a swap of red and blue, or a wrong row length, moves them far off.
    const struct {
        QPoint at;
        QRgb drawn;
    } points[] = {
        {{8, 30}, qRgb(0, 120, 170)},   // the badge
        {{50, 50}, qRgb(0, 120, 170)},
        {{70, 33}, qRgb(255, 140, 0)},  // the rule under the name
        {{100, 33}, qRgb(255, 140, 0)},
        {{14, 30}, qRgb(255, 255, 255)}, // the M
    };
    // JPEG is lossy, so a channel may be off by up to 8. A swap of red and blue would put the
    // badge 170 away.
    for (const auto& point : points)
        EXPECT_LE(distance(logo.pixelColor(point.at.x(), point.at.y()), point.drawn), 8)
            << point.at.x() << "," << point.at.y() << ": " << std::hex << logo.pixelColor(point.at.x(), point.at.y());
}

TEST(JpegDecoder, ABrokenPictureIsAnErrorAndTheProcessGoesOn)
{
    const QByteArray logo = logoFile();
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"no bytes", QByteArray()},
        {"not a JPEG", QByteArray("BM this is a bitmap, not a JPEG picture")},
        {"cut in its header", logo.left(100)},
        {"a JPEG start and nothing else", QByteArray("\xff\xd8\xff\xd9", 4)},
    };
    for (const auto& broken : cases) {
        try {
            decodeJpeg(broken.data);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << broken.what << ": decoded";
        } catch (const platform::PlatformError& failure) {
            EXPECT_TRUE(failure.message().startsWith("JPEG error #")) << broken.what << ": " << failure.what();
        }
    }
}

TEST(JpegDecoder, APictureCutInItsPixelsStillDecodesToItsFullSize)
{
    const QByteArray logo = logoFile();
    // The dimensions stand in the header, ahead of the pixel data, so the cut leaves them
    // readable. Multiplying before dividing keeps the integer result close to two thirds.
    const Bitmap cut = decodeJpeg(logo.left(logo.size() * 2 / 3));
    EXPECT_EQ(cut.size(), QSize(130, 60));
    EXPECT_LE(distance(cut.pixelColor(8, 30), qRgb(0, 120, 170)), 8); // the part that arrived
}

TEST(JpegDecoder, LoadingAMissingFileSaysWhichFile)
{
    try {
        platform::loadJpegFile(QStringLiteral("/nonexistent/logo.jpg"));
        ADD_FAILURE() << "loaded";
    } catch (const platform::PlatformError& failure) {
        // The path must be in the message itself, since the exception is all that a caller gets to
        // show.
        EXPECT_TRUE(failure.message().contains("/nonexistent/logo.jpg")) << failure.what();
    }
}

} // namespace
