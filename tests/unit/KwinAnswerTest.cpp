// The raw picture KWin writes into the program's pipe, as its answer
// describes it: adopted pixel for pixel where the answer fits the bytes, and
// refused with a reason where it does not.
#include "TestPictures.h"
#include "kde/KwinScreenshot.h"

#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

// Builds a complete answer of type raw. The refusal cases below pass one wrong value to it or
// alter one key afterwards. The sizes go in as uint, so a height such as 3000000000, beyond the
// range of int, arrives unchanged.
QVariantMap rawAnswer(uint width, uint height, uint stride, QImage::Format format)
{
    return {{QStringLiteral("type"), QStringLiteral("raw")},
            {QStringLiteral("width"), width},
            {QStringLiteral("height"), height},
            {QStringLiteral("stride"), stride},
            {QStringLiteral("format"), uint(format)}};
}

// `picture`'s rows, each padded to `stride` bytes with a byte that shows
// wherever the padding is taken for pixels.
QByteArray rowsOf(const QImage& picture, int stride)
{
    // A 7 x 5 picture of 4-byte pixels has rows of 28 bytes; with 4 bytes of padding the stride is
    // 32 and the buffer holds 160. The stride must not be smaller than bytesPerLine(), or copying
    // the last row would run past the end of the buffer.
    QByteArray bytes(qsizetype(stride) * picture.height(), char(0x5a));
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(bytes.data() + qsizetype(y) * stride, picture.constScanLine(y), size_t(picture.bytesPerLine()));
    return bytes;
}

TEST(KwinAnswer, PixelsInAnyOfKwinsLayoutsBecomeTheScreensPicture)
{
    // The reference is opaque, so converting it to the layouts with alpha, premultiplied or not,
    // loses no colour and the way back can be compared exactly.
    const QImage screen = patternBitmap(QSize(7, 5)).image().convertToFormat(QImage::Format_RGB32);
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32,
                                        QImage::Format_RGBA8888, QImage::Format_RGBX8888}) {
        const QImage sent = screen.convertToFormat(format);
        // Strides of 28, 32 and 64 bytes: rows without a gap, with one spare pixel, and with a gap
        // longer than the row itself.
        for (const int padding : {0, 4, 36}) {
            const int stride = int(sent.bytesPerLine()) + padding;
            QString problem;
            const QImage picture = platform::pictureOfRawAnswer(rowsOf(sent, stride), rawAnswer(7, 5, uint(stride), format), &problem);
            ASSERT_FALSE(picture.isNull()) << "format " << format << ", padding " << padding << ": " << problem.toStdString();
            EXPECT_EQ(picture.format(), QImage::Format_RGB32);
            // QImage's comparison covers size, format and pixels, so a swap of red and blue or a
            // padding byte read as a pixel fails here.
            EXPECT_EQ(picture, screen) << "format " << format << ", padding " << padding;
        }
    }
}

TEST(KwinAnswer, AnAnswerThatDoesNotFitThePixelsIsRefusedWithItsReason)
{
    const QImage sent = patternBitmap(QSize(4, 3)).image().convertToFormat(QImage::Format_ARGB32);
    // Four pixels of 4 bytes fill the stride of 16 exactly, so three rows make the 48 bytes that
    // the reasons below count against.
    const QByteArray bytes = rowsOf(sent, 16);
    struct Case {
        const char* what;
        QByteArray pixels;
        QVariantMap answer;
        const char* reason;
    };
    // Both maps start out valid and differ in a single key, so that key alone can cause the
    // refusal.
    QVariantMap png = rawAnswer(4, 3, 16, QImage::Format_ARGB32);
    png.insert(QStringLiteral("type"), QStringLiteral("png"));
    QVariantMap noStride = rawAnswer(4, 3, 16, QImage::Format_ARGB32);
    noStride.remove(QStringLiteral("stride"));
    for (const Case& c : {
             // One row of 16 bytes is missing: 48 - 16 = 32.
             Case{"a row short", bytes.left(bytes.size() - 16), rawAnswer(4, 3, 16, QImage::Format_ARGB32), "sent 32 of the 48 bytes"},
             Case{"nothing sent", QByteArray(), rawAnswer(4, 3, 16, QImage::Format_ARGB32), "sent 0 of the 48 bytes"},
             Case{"rows narrower than the pixels", bytes, rawAnswer(4, 3, 12, QImage::Format_ARGB32), "rows of 12 bytes"},
             Case{"no pixels", bytes, rawAnswer(0, 3, 16, QImage::Format_ARGB32), "picture of 0 x 3"},
             Case{"a huge picture", bytes, rawAnswer(4, 3000000000u, 16, QImage::Format_ARGB32), "picture of 4 x 3000000000"},
             Case{"an unknown format", bytes, rawAnswer(4, 3, 16, QImage::Format(200)), "unknown format 200"},
             Case{"no format", bytes, rawAnswer(4, 3, 16, QImage::Format_Invalid), "unknown format 0"},
             Case{"another type", bytes, png, "type \"png\""},
             Case{"no stride", bytes, noStride, "lacks"},
         }) {
        QString problem;
        const QImage picture = platform::pictureOfRawAnswer(c.pixels, c.answer, &problem);
        EXPECT_TRUE(picture.isNull()) << c.what;
        // Just a fragment of the message is compared, enough to tell which check refused the
        // answer.
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.reason))) << c.what << ": " << problem.toStdString();
    }
}

} // namespace
