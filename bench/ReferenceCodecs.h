#pragma once
// What the libraries and the file system do on their own, without Pintravo:
// the yardsticks the save benchmarks hold the program's encoders and file
// writer against.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <fcntl.h>
#include <jpeglib.h>
#include <unistd.h>
#include <vector>

namespace reference {

// The picture's pixels as RGB rows, one after the other, as cjpeg reads a PPM.
inline std::vector<JSAMPLE> rgbRows(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const size_t line = size_t(rgb.width()) * 3;
    std::vector<JSAMPLE> rows(line * size_t(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        std::copy_n(rgb.constScanLine(y), line, rows.data() + size_t(y) * line);
    return rows;
}

// Plain libjpeg on RGB rows prepared beforehand, with cjpeg's settings for
// "-quality 90 -dct float -baseline" (the program's), into memory. The caller
// frees *out.
inline void libjpegEncode(const std::vector<JSAMPLE>& rgb, int width, int height, unsigned char** out,
                          unsigned long* size)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPROW> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = const_cast<JSAMPLE*>(rgb.data()) + size_t(y) * size_t(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, rows.data() + cinfo.next_scanline, cinfo.image_height - cinfo.next_scanline);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

// Writes the bytes over the file in place (truncate, one write), with or
// without waiting for the disk: what a tool that does not guard the old file
// does.
inline void writePlainly(const QString& name, const char* data, size_t size, bool sync)
{
    const int fd = open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, data, size) != ssize_t(size) || (sync && fsync(fd) != 0))
        std::abort();
    close(fd);
}

} // namespace reference
