// Saving a 3840 × 2160 screen picture: the program's JPEG and BMP saves next
// to what the libraries and the file system do on their own with the same
// pixels, in one run.
//
// Files go into $PINTRAVO_BENCH_DIR (default: the system's temporary folder);
// point it at a tmpfs to leave the disk's sync time out.
#include "graphics/BmpFile.h"
#include "graphics/JpegImage.h"
#include "graphics/Picture.h"
#include "ReferenceCodecs.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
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
    const std::vector<JSAMPLE> rgb = reference::rgbRows(picture.image());
    for (auto _ : state) {
        unsigned char* out = nullptr;
        unsigned long size = 0;
        reference::libjpegEncode(rgb, picture.width(), picture.height(), &out, &size);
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
        reference::writePlainly(folder.filePath("plain.bmp"), bytes.constData(), size_t(bytes.size()), sync);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    state.SetLabel(sync ? "with fsync" : "no fsync");
}

BENCHMARK(BM_JpegSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JpegCompressOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LibjpegEncodeSamePixels)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BmpSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteBmpBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
