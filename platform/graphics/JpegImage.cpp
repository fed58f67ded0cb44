#include "JpegImage.h"

#include "JpegErrors.h"
#include "SafeFileWrite.h"
#include "core/PlatformError.h"

#include <vector>

#include <jerror.h>

namespace platform {

namespace {

constexpr int Quality = 90;

// A growing malloc'd buffer that stays ours whatever happens (jpeg_mem_dest's
// may already be freed after a failure).
struct MemoryDestination {
    jpeg_destination_mgr pub;
    unsigned char* buffer;
    size_t capacity;
    size_t size;
};

void initDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = dest->capacity;
}

boolean growDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    const size_t capacity = dest->capacity * 2;
    auto* grown = static_cast<unsigned char*>(std::realloc(dest->buffer, capacity));
    if (!grown)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
    dest->pub.next_output_byte = grown + dest->capacity;
    dest->pub.free_in_buffer = capacity - dest->capacity;
    dest->buffer = grown;
    dest->capacity = capacity;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    dest->size = dest->capacity - dest->pub.free_in_buffer;
}

using RowConverter = void (*)(const uchar* in, uchar* rgb, int width, const QRgb* palette);

// Expands n-bit channels by repeating their top bits, as the pixels read back.
inline uchar expand5(unsigned v) { return uchar(v << 3 | v >> 2); }
inline uchar expand6(unsigned v) { return uchar(v << 2 | v >> 4); }

void rgb565ToRgb(const uchar* in, uchar* rgb, int width, const QRgb*)
{
    const auto* pixels = reinterpret_cast<const quint16*>(in);
    for (int x = 0; x < width; ++x, rgb += 3) {
        const unsigned p = pixels[x];
        rgb[0] = expand5(p >> 11);
        rgb[1] = expand6((p >> 5) & 0x3f);
        rgb[2] = expand5(p & 0x1f);
    }
}

void rgb555ToRgb(const uchar* in, uchar* rgb, int width, const QRgb*)
{
    const auto* pixels = reinterpret_cast<const quint16*>(in);
    for (int x = 0; x < width; ++x, rgb += 3) {
        const unsigned p = pixels[x];
        rgb[0] = expand5((p >> 10) & 0x1f);
        rgb[1] = expand5((p >> 5) & 0x1f);
        rgb[2] = expand5(p & 0x1f);
    }
}

void indexedToRgb(const uchar* in, uchar* rgb, int width, const QRgb* palette)
{
    for (int x = 0; x < width; ++x, rgb += 3) {
        const QRgb colour = palette[in[x]];
        rgb[0] = uchar(qRed(colour));
        rgb[1] = uchar(qGreen(colour));
        rgb[2] = uchar(qBlue(colour));
    }
}

// How the rows reach the library: straight from the bitmap where the library
// reads its layout, otherwise converted to RGB one row at a time.
struct RowFeed {
    J_COLOR_SPACE colourSpace;
    int components;
    JSAMPROW* rows;          // every row of the bitmap, top first
    RowConverter convert;    // null when the rows are read as they are
    JSAMPROW rgbRow;         // the converted row
    const QRgb* palette;     // 256 entries for indexed bitmaps
};

struct Compression {
    jpeg_compress_struct cinfo;
    JpegErrorManager errors;
    MemoryDestination dest;
};

// Runs the whole compression. Only plain C data lives in this frame and in
// the library's frames the error handler's jump skips, so no destructor is
// ever jumped over, and the jump never outlives this call. Returns false
// after a fatal error of the library.
bool runCompression(Compression& c, JDIMENSION width, JDIMENSION height, const RowFeed& feed) noexcept
{
    if (setjmp(c.errors.jump))
        return false;

    jpeg_create_compress(&c.cinfo);
    c.cinfo.dest = &c.dest.pub;

    c.cinfo.image_width = width;
    c.cinfo.image_height = height;
    c.cinfo.input_components = feed.components;
    c.cinfo.in_color_space = feed.colourSpace;
    jpeg_set_defaults(&c.cinfo);
    c.cinfo.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&c.cinfo, Quality, TRUE);

    jpeg_start_compress(&c.cinfo, TRUE);
    if (!feed.convert) {
        while (c.cinfo.next_scanline < height)
            jpeg_write_scanlines(&c.cinfo, feed.rows + c.cinfo.next_scanline, height - c.cinfo.next_scanline);
    } else {
        while (c.cinfo.next_scanline < height) {
            feed.convert(feed.rows[c.cinfo.next_scanline], feed.rgbRow, int(width), feed.palette);
            JSAMPROW row = feed.rgbRow;
            jpeg_write_scanlines(&c.cinfo, &row, 1);
        }
    }
    jpeg_finish_compress(&c.cinfo);
    return true;
}

} // namespace

JpegStream TJPEGImage::compress() const
{
    JpegStream stream;
    if (m_bitmap.isEmpty())
        return stream;

    const QImage& image = m_bitmap.image();
    const int width = m_bitmap.width();
    const int height = m_bitmap.height();

    std::vector<JSAMPROW> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = const_cast<JSAMPROW>(image.constScanLine(y)); // the library only reads them

    std::vector<JSAMPLE> rgbRow;
    QList<QRgb> palette;
    RowFeed feed{JCS_RGB, 3, rows.data(), nullptr, nullptr, nullptr};
    switch (m_bitmap.format()) {
    case PixelFormat::Xrgb32:
        // Stored as 32-bit words 0xffRRGGBB in host order.
        feed.colourSpace = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
        feed.components = 4;
        break;
    case PixelFormat::Bgr24:
        feed.colourSpace = JCS_EXT_BGR;
        break;
    case PixelFormat::Rgb565:
        feed.convert = rgb565ToRgb;
        break;
    case PixelFormat::Rgb555:
        feed.convert = rgb555ToRgb;
        break;
    case PixelFormat::Indexed8:
    case PixelFormat::Indexed4:
    case PixelFormat::Indexed1:
        palette = m_bitmap.palette();
        palette.resize(256, qRgb(0, 0, 0)); // an index past the table reads black
        feed.palette = palette.constData();
        feed.convert = indexedToRgb;
        break;
    }
    if (feed.convert) {
        rgbRow.resize(size_t(width) * 3);
        feed.rgbRow = rgbRow.data();
    }

    Compression c{};
    c.cinfo.err = useJpegErrors(c.errors);

    // A screen picture at quality 90 rarely takes more than four bits a
    // pixel; pages of the buffer that are never written cost nothing.
    c.dest.capacity = size_t(width) * size_t(height) / 2 + 65536;
    c.dest.buffer = static_cast<unsigned char*>(std::malloc(c.dest.capacity));
    if (!c.dest.buffer)
        throw PlatformError(jpegErrorText(JERR_OUT_OF_MEMORY));
    c.dest.pub.init_destination = initDestination;
    c.dest.pub.empty_output_buffer = growDestination;
    c.dest.pub.term_destination = termDestination;

    const bool done = runCompression(c, JDIMENSION(width), JDIMENSION(height), feed);
    jpeg_destroy_compress(&c.cinfo);
    stream.m_data.reset(c.dest.buffer);
    if (!done)
        throw PlatformError(jpegErrorText(c.errors.pub.msg_code));
    stream.m_size = c.dest.size;
    return stream;
}

void TJPEGImage::SaveToFile(const QString& fileName) const
{
    if (m_bitmap.isEmpty())
        return;
    const JpegStream stream = compress();
    writeFileSafely(fileName, stream.data(), stream.size());
}

} // namespace platform
