#pragma once

// What the tests under a Wayland compositor (tests/support/with-sway.sh) share:
// a native window showing a known picture, and the screen as grim, an
// independent reader, sees it.

#include "TestPictures.h"
#include "graphics/Bitmap.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <memory>
#include <optional>

// The picture picture_window shows on a screen of `size` device pixels.
inline QImage knownPicture(QSize size, uint32_t seed)
{
    return patternBitmap(size, platform::PixelFormat::Bgr24, seed).image().convertToFormat(QImage::Format_RGB32);
}

// The first pixel where the colours of `got` and `want` differ (the unused
// byte of 32-bit pixels aside), or nothing when they are the same picture.
inline std::optional<QPoint> firstDifference(const QImage& got, const QImage& want)
{
    if (got.size() != want.size())
        return QPoint(-1, -1);
    const QImage a = got.convertToFormat(QImage::Format_RGB32);
    const QImage b = want.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if ((rowA[x] ^ rowB[x]) & 0xffffff)
                return QPoint(x, y);
    }
    return std::nullopt;
}

// The whole screen as grim reads it, at the output's own scale.
inline QImage grimShot()
{
    QProcess grim;
    grim.start(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")});
    if (!grim.waitForFinished(10000) || grim.exitCode() != 0)
        return {};
    return QImage::fromData(grim.readAllStandardOutput(), "PPM");
}

// picture_window (its path in $PICTURE_WINDOW) on the Wayland platform, full
// screen (or an ordinary window, which sway gives the whole screen while it
// is alone, and which lets others float above it), showing
// knownPicture(screen size, seed) once `shown` says so.
class PictureWindowProcess {
public:
    enum Kind { FullScreen, Windowed };

    explicit PictureWindowProcess(uint32_t seed, Kind kind = FullScreen)
        : m_seed(seed)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { m_output += m_process.readAllStandardOutput(); });
        QStringList arguments = {QStringLiteral("--seed"), QString::number(seed)};
        if (kind == Windowed)
            arguments.append(QStringLiteral("--windowed"));
        m_process.start(qEnvironmentVariable("PICTURE_WINDOW"), arguments);
    }
    ~PictureWindowProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }

    // Waits until grim sees the window's picture over the whole screen (up
    // to 10 s) and returns it; a null image when it never does.
    QImage shown()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            const QImage screen = grimShot();
            if (!screen.isNull()) {
                const QImage want = knownPicture(screen.size(), m_seed);
                if (!firstDifference(screen, want))
                    return want;
            }
            QTest::qWait(50);
        }
        return {};
    }

    // Waits up to `timeoutMs` for the window to print `line`.
    bool printed(const QByteArray& line, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return m_output.split('\n').contains(line); }, timeoutMs);
    }

private:
    uint32_t m_seed;
    QProcess m_process;
    QByteArray m_output;
};

// The output's size in device pixels, as the test's entry made it ($TEST_OUTPUT_PIXELS, WxH).
inline QSize outputPixels()
{
    const QStringList parts = qEnvironmentVariable("TEST_OUTPUT_PIXELS").split(QLatin1Char('x'));
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}
