/*
 * Builds a BMP file in one memory block and hands it to writeFileSafely(). bmpFileBytes() works
 * out the sizes, writes headers and colour table through HeaderWriter, which moves on with each
 * put, then lets packRow() store the rows. The block starts uninitialised, so these steps together
 * must fill each byte of it.
 */
#include "BmpFile.h"

#include "SafeFileWrite.h"

#include <QtEndian>
#include <cstring>

namespace platform {

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;

class HeaderWriter {
public:
    explicit HeaderWriter(uchar* at)
        : m_at(at)
    {
    }
    void put16(quint16 value)
    {
        qToLittleEndian(value, m_at);
        m_at += 2;
    }
    void put32(quint32 value)
    {
        qToLittleEndian(value, m_at);
        m_at += 4;
    }
    void putBytes(const char* bytes, int count)
    {
        std::memcpy(m_at, bytes, size_t(count));
        m_at += count;
    }

private:
    uchar* m_at;
};

// One row of the picture as the file stores it; `out` holds the row's bytes
// up to its padding.
void packRow(PixelFormat format, const uchar* in, uchar* out, int width)
{
    switch (format) {
    case PixelFormat::Xrgb32: {
        const auto* pixels = reinterpret_cast<const quint32*>(in);
        for (int x = 0; x < width; ++x)
            qToLittleEndian<quint32>(pixels[x] & 0x00ffffffu, out + 4 * x); // blue, green, red, 0
        break;
    }
    case PixelFormat::Bgr24:
        std::memcpy(out, in, size_t(width) * 3);
        break;
    case PixelFormat::Rgb555: {
        const auto* pixels = reinterpret_cast<const quint16*>(in);
        for (int x = 0; x < width; ++x)
            qToLittleEndian<quint16>(pixels[x] & 0x7fffu, out + 2 * x);
        break;
    }
    case PixelFormat::Rgb565: {
        const auto* pixels = reinterpret_cast<const quint16*>(in);
        for (int x = 0; x < width; ++x) {
            // Red and green move down one bit, blue stays: pure green 0x07e0 becomes 0x03e0, white
            // 0xffff becomes 0x7fff.
            const quint16 p = pixels[x];
            // Green loses its lowest bit: 5 bits for each channel.
            qToLittleEndian<quint16>(quint16(((p >> 1) & 0x7fe0u) | (p & 0x001fu)), out + 2 * x);
        }
        break;
    }
    case PixelFormat::Indexed8:
        std::memcpy(out, in, size_t(width));
        break;
    case PixelFormat::Indexed4:
        // The leftmost pixel in the high-order bits of its byte.
        for (int x = 0; x < width; x += 2) {
            // An odd width leaves the last low half 0: indices 1, 2, 3 become 0x12, 0x30.
            const uchar second = x + 1 < width ? (in[x + 1] & 0x0f) : 0;
            out[x / 2] = uchar((in[x] & 0x0f) << 4 | second);
        }
        break;
    case PixelFormat::Indexed1:
        for (int x = 0; x < width; x += 8) {
            // The leftmost pixel goes to bit 7, and the unused low bits of a last partial byte
            // stay 0: 1, 0, 1 gives 0xa0.
            uchar byte = 0;
            for (int bit = 0; bit < 8 && x + bit < width; ++bit)
                byte |= uchar((in[x + bit] & 1) << (7 - bit));
            out[x / 8] = byte;
        }
        break;
    }
}

} // namespace

QByteArray bmpFileBytes(const Bitmap& bitmap)
{
    if (bitmap.isEmpty())
        return {};

    const qint64 width = bitmap.width();
    const qint64 height = bitmap.height();
    const int bpp = bitmap.bitsPerPixel();
    // The stride is rounded up to 4 bytes, rowBytes to whole bytes. Five pixels at 24 bits take
    // 120 bits: rowBytes 15, stride 16, one byte of padding.
    const qint64 stride = (width * bpp + 31) / 32 * 4;
    const qint64 rowBytes = (width * bpp + 7) / 8;
    const int entries = bpp <= 8 ? 1 << bpp : 0;
    // At 4 bits per pixel this is 14 + 40 + 4 * 16 = 118; above 8 bits there is no table and the
    // pixels start at 54.
    const qint64 pixelOffset = FileHeaderSize + InfoHeaderSize + 4 * entries;
    const qint64 imageSize = stride * height;

    QByteArray file(pixelOffset + imageSize, Qt::Uninitialized);
    auto* bytes = reinterpret_cast<uchar*>(file.data());

    // The puts must keep their order and widths, since a field's place follows from those before
    // it; the colour table goes on from byte 54.
    HeaderWriter header(bytes);
    header.putBytes("BM", 2);
    header.put32(quint32(pixelOffset + imageSize));
    header.put16(0);
    header.put16(0);
    header.put32(quint32(pixelOffset));

    header.put32(InfoHeaderSize);
    header.put32(quint32(width));
    header.put32(quint32(height)); // positive: the rows run bottom-up
    header.put16(1);
    header.put16(quint16(bpp));
    header.put32(0); // uncompressed
    header.put32(quint32(imageSize));
    header.put32(0);
    header.put32(0);
    header.put32(quint32(entries));
    header.put32(0);

    const QList<QRgb> palette = bitmap.palette();
    for (int i = 0; i < entries; ++i) {
        // A palette shorter than the table is filled up with black.
        const QRgb colour = i < palette.size() ? palette[i] : 0;
        const char entry[4] = {char(qBlue(colour)), char(qGreen(colour)), char(qRed(colour)), 0};
        header.putBytes(entry, 4);
    }

    const QImage& image = bitmap.image();
    for (qint64 row = 0; row < height; ++row) {
        uchar* out = bytes + pixelOffset + row * stride;
        packRow(bitmap.format(), image.constScanLine(int(height - 1 - row)), out, int(width));
        // packRow() fills just rowBytes; without this, uninitialised memory would end up in the
        // file.
        std::memset(out + rowBytes, 0, size_t(stride - rowBytes));
    }
    return file;
}

void saveBmpFile(const Bitmap& bitmap, const QString& fileName)
{
    // Returns before the write, so an existing file of that name stays as it is.
    if (bitmap.isEmpty())
        return;
    const QByteArray file = bmpFileBytes(bitmap);
    writeFileSafely(fileName, file.constData(), size_t(file.size()));
}

} // namespace platform
