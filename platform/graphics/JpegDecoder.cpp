#include "JpegDecoder.h"

#include "JpegErrors.h"
#include "Texts.h"
#include "core/PlatformError.h"

#include <QFile>

namespace platform {

namespace {

// Everything that libjpeg can jump out of lives in this function, which holds
// no object with a destructor: the jump skips nothing that needs cleaning up.
// On failure returns the library's message code, or -1 when the pixels found no
// memory; 0 on success.
int decode(const QByteArray& data, QImage& pixels)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    cinfo.err = useJpegErrors(errors);

    if (setjmp(errors.jump)) {
        const int code = errors.pub.msg_code;
        jpeg_destroy_decompress(&cinfo);
        return code;
    }

    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB; // greyscale and YCbCr pictures alike
    jpeg_start_decompress(&cinfo);

    pixels = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB888);
    if (pixels.isNull()) {
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 0;
}

} // namespace

Bitmap decodeJpeg(const QByteArray& data)
{
    QImage pixels;
    const int failure = decode(data, pixels);
    if (failure < 0)
        throw PlatformError(texts::outOfMemory(QStringLiteral("decoding %1 bytes of JPEG").arg(data.size())));
    if (failure > 0)
        throw PlatformError(jpegErrorText(failure));
    return Bitmap::adopt(std::move(pixels), PixelFormat::Bgr24); // a 24-bit picture, like the file's
}

Bitmap loadJpegFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(texts::cannotRead(path, file.errorString()));
    return decodeJpeg(file.readAll());
}

} // namespace platform
