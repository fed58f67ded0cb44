// Saving a 3840 × 2160 screen picture: the program's JPEG and BMP saves next
// to what the libraries and the file system do on their own with the same
// pixels, in one run.
//
// Files go into $PINTRAVO_BENCH_DIR (default: the system's temporary folder);
// point it at a tmpfs to leave the disk's sync time out.
#include "graphics/BmpFile.h"
#include "graphics/JpegImage.h"
#include "graphics/Picture.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <jpeglib.h>
#include <unistd.h>
#include <vector>

namespace {

using platform::Bitmap;
using platform::PixelFormat;

// Something like a desktop: flat window faces, gradients, and rows of
// fine "text" detail, at 32 bits per pixel as a 24-bit screen gives it.
const Bitmap& screenPicture()
{
    static const Bitmap picture = [] {
        QImage pixels(3840, 2160, QImage::Format_RGB32);
        uint32_t noise = 12345;
        for (int y = 0; y < pixels.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                const int window = (x / 640 + y / 540) % 4;
                QRgb c;
                if (window == 0) {
                    c = qRgb(x * 255 / 3840, y * 255 / 2160, 128); // wallpaper
                } else if ((y % 20) < 12 && (x % 480) > 40 && (x % 480) < 440) {
                    noise = noise * 1664525u + 1013904223u;    // lines of text
                    c = (noise >> 28) < 5 ? qRgb(20, 20, 20) : qRgb(250, 250, 250);
                } else {
                    c = window == 1 ? qRgb(240, 240, 240) : qRgb(212, 208, 200); // faces
                }
                row[x] = c;
            }
        }
        return Bitmap::adopt(pixels, PixelFormat::Xrgb32);
    }();
    return picture;
}

QString benchFolder()
{
    const char* dir = std::getenv("PINTRAVO_BENCH_DIR");
    return dir && *dir ? QString::fromLocal8Bit(dir) : QDir::tempPath();
}

// Plain libjpeg on RGB rows prepared beforehand, the same settings as the
// program's encoder, into memory.
void libjpegEncode(const std::vector<JSAMPLE>& rgb, int width, int height, unsigned char** out, unsigned long* size)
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

void writePlainly(const QString& name, const char* data, size_t size, bool sync)
{
    const int fd = open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, data, size) != ssize_t(size) || (sync && fsync(fd) != 0))
        std::abort();
    close(fd);
}

void BM_JpegSave(benchmark::State& state)
{
    QTemporaryDir folder(benchFolder() + "/pintravo-bench-XXXXXX");
    const QString name = folder.filePath("shot.jpg");
    for (auto _ : state) {
        platform::TJPEGImage jpeg;
        jpeg.Assign(screenPicture());
        jpeg.SaveToFile(name);
    }
    state.counters["bytes"] = double(QFileInfo(name).size());
}

void BM_JpegCompressOnly(benchmark::State& state)
{
    platform::TJPEGImage jpeg;
    jpeg.Assign(screenPicture());
    for (auto _ : state)
        benchmark::DoNotOptimize(jpeg.compress().size());
}

void BM_LibjpegEncodeSamePixels(benchmark::State& state)
{
    const Bitmap& picture = screenPicture();
    const QImage rgbImage = picture.image().convertToFormat(QImage::Format_RGB888);
    std::vector<JSAMPLE> rgb(size_t(picture.width()) * size_t(picture.height()) * 3);
    for (int y = 0; y < picture.height(); ++y)
        std::copy_n(rgbImage.constScanLine(y), size_t(picture.width()) * 3, rgb.data() + size_t(y) * size_t(picture.width()) * 3);
    for (auto _ : state) {
        unsigned char* out = nullptr;
        unsigned long size = 0;
        libjpegEncode(rgb, picture.width(), picture.height(), &out, &size);
        benchmark::DoNotOptimize(size);
        std::free(out);
    }
}

void BM_BmpSave(benchmark::State& state)
{
    QTemporaryDir folder(benchFolder() + "/pintravo-bench-XXXXXX");
    platform::Picture picture;
    picture.setBitmap(screenPicture());
    const QString name = folder.filePath("shot.bmp");
    for (auto _ : state)
        picture.SaveToFile(name);
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(name).size());
}

void BM_WriteBmpBytes(benchmark::State& state)
{
    QTemporaryDir folder(benchFolder() + "/pintravo-bench-XXXXXX");
    const QByteArray bytes = platform::bmpFileBytes(screenPicture());
    const bool sync = state.range(0) != 0;
    for (auto _ : state)
        writePlainly(folder.filePath("plain.bmp"), bytes.constData(), size_t(bytes.size()), sync);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    state.SetLabel(sync ? "with fsync" : "no fsync");
}

BENCHMARK(BM_JpegSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JpegCompressOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LibjpegEncodeSamePixels)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BmpSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteBmpBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
