// Saving what is on the screen: one grab of the primary monitor (as the
// capture command makes it), then the save command's JPEG encoder and BMP file
// writer on those pixels, each timed in turns with what the library or the
// file system does on its own with the same pixels in the same loop, so that
// both meet the same load. They need an X display (bench/run.sh and
// bench/compare.sh start one) and skip themselves without one.
//
// Files go into $PINTRAVO_BENCH_DIR (default: the system's temporary folder),
// and each timed run writes over the same file.
#include "ReferenceCodecs.h"
#include "graphics/BmpFile.h"
#include "graphics/JpegImage.h"
#include "graphics/Picture.h"
#include "screen/ScreenSource.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace {

using platform::Bitmap;

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The screen as a capture grabs it; empty (and the benchmark skipped) without X.
Bitmap screenGrab(benchmark::State& state)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs an X display (bench/run.sh starts one)");
        return {};
    }
    Bitmap grab = platform::screen().grabPrimaryMonitor();
    state.SetLabel(QStringLiteral("%1x%2").arg(grab.width()).arg(grab.height()).toStdString());
    return grab;
}

QString benchFolder()
{
    const char* dir = std::getenv("PINTRAVO_BENCH_DIR");
    return dir && *dir ? QString::fromLocal8Bit(dir) : QDir::tempPath();
}

// The save command's encoder (TJPEGImage: the grab's rows as they are, into
// memory) against plain libjpeg on the same pixels as RGB rows prepared
// beforehand, as cjpeg encodes a PPM: lib_ms, and x_lib the one over the other.
void Encode_ScreenJpeg(benchmark::State& state)
{
    const Bitmap grab = screenGrab(state);
    if (grab.isEmpty())
        return;
    const std::vector<JSAMPLE> rgb = reference::rgbRows(grab.image());
    platform::TJPEGImage jpeg;
    jpeg.Assign(grab);
    double librarySeconds = 0;
    double ownSeconds = 0;
    size_t ownBytes = 0;
    unsigned long libraryBytes = 0;
    for (auto _ : state) {
        librarySeconds += secondsOf([&] {
            unsigned char* out = nullptr;
            reference::libjpegEncode(rgb, grab.width(), grab.height(), &out, &libraryBytes);
            std::free(out);
        });
        const double own = secondsOf([&] { ownBytes = jpeg.compress().size(); });
        ownSeconds += own;
        state.SetIterationTime(own);
    }
    if (ownBytes != libraryBytes)
        state.SkipWithError("the two encoders made streams of different sizes");
    state.counters["lib_ms"] = benchmark::Counter(librarySeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["x_lib"] = ownSeconds / librarySeconds;
    state.counters["bytes"] = double(ownBytes);
}

// The save command's BMP file (rows in the file's order, then the safe write:
// a new file, fsync, rename over the old one) against writing the same bytes
// over the file in place, with fsync (sync_ms, x_sync) and without (plain_ms).
void Save_ScreenBmp(benchmark::State& state)
{
    const Bitmap grab = screenGrab(state);
    if (grab.isEmpty())
        return;
    QTemporaryDir folder(benchFolder() + "/pintravo-bench-XXXXXX");
    platform::Picture picture;
    picture.setBitmap(grab);
    const QString own = folder.filePath("shot.bmp");
    const QString plain = folder.filePath("plain.bmp");
    const QByteArray bytes = platform::bmpFileBytes(grab);
    double plainSeconds = 0;
    double syncSeconds = 0;
    double ownSeconds = 0;
    for (auto _ : state) {
        plainSeconds += secondsOf([&] { reference::writePlainly(plain, bytes.constData(), size_t(bytes.size()), false); });
        syncSeconds += secondsOf([&] { reference::writePlainly(plain, bytes.constData(), size_t(bytes.size()), true); });
        const double seconds = secondsOf([&] { picture.SaveToFile(own); });
        ownSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["plain_ms"] = benchmark::Counter(plainSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["sync_ms"] = benchmark::Counter(syncSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["x_sync"] = ownSeconds / syncSeconds;
    state.counters["bytes"] = double(bytes.size());
}

} // namespace

BENCHMARK(Encode_ScreenJpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(Save_ScreenBmp)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
