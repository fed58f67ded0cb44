// capture_latency: times the running program's capture as its user sees it,
// driving it as a user does, again and again.
//
//   capture_latency --x11|--wayland --desktop PICTURE --title TITLE [--captures N] [--warmup N] [--command PROGRAM]
//
// --x11 on the X server of $DISPLAY (XCapture.h), --wayland under the sway of
// $WAYLAND_DISPLAY, $SWAYSOCK and $WAYVNC_SOCKET (WaylandCapture.h).
// PICTURE is what the screen shows with no window of the program on it, TITLE
// the main window's title. Each capture clicks the capture button (or, with
// --command, starts `PROGRAM --capture`, a second process that hands the
// request to the running program and ends; its whole life is timed too), waits for
// the picker's first whole frame on the screen, drags a band over it, and
// times the release up to the main window's first whole frame with the new
// picture; the first `--warmup` captures (2) are not counted. Prints one JSON
// object: the times in milliseconds, capture by capture (with --command, the
// start's time to the picker as command_to_picker_ms, and hand_over_ms).
#include "CaptureTimes.h"
#include "CommandStart.h"
#include "WaylandCapture.h"
#include "XCapture.h"

#include <QCoreApplication>
#include <QImage>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

QString option(const QStringList& args, const QString& name, const QString& fallback = {})
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

QString list(const QList<double>& values)
{
    QStringList texts;
    for (double v : values)
        texts << QString::number(v, 'f', 3);
    return texts.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString title = option(args, QStringLiteral("--title"));
    const QImage desktop(option(args, QStringLiteral("--desktop")));
    const int captures = option(args, QStringLiteral("--captures"), QStringLiteral("20")).toInt();
    const int warmup = option(args, QStringLiteral("--warmup"), QStringLiteral("2")).toInt();
    const bool x11 = args.contains(QStringLiteral("--x11"));
    const QString command = option(args, QStringLiteral("--command"));
    if (x11 == args.contains(QStringLiteral("--wayland")) || title.isEmpty() || desktop.isNull()) {
        std::fprintf(stderr, "usage: capture_latency --x11|--wayland --desktop PICTURE --title TITLE [--captures N] [--warmup N]\n");
        return 2;
    }

    // Two cuts in turn, so that each capture gives the main window a picture
    // it did not show before.
    const QRect cuts[] = {QRect(100, 100, 200, 150), QRect(180, 140, 200, 150)};
    QList<double> toPicker, toWindow, handOver;
    std::optional<CommandStart> starter;
    if (!command.isEmpty())
        starter.emplace(command);
    try {
        const QString picker = QStringLiteral("捕捉屏幕画面");
        std::unique_ptr<XCapture> onX;
        std::unique_ptr<WaylandCapture> onWayland;
        if (x11)
            onX = std::make_unique<XCapture>(title, picker, desktop);
        else
            onWayland = std::make_unique<WaylandCapture>(title, picker, desktop);
        if (starter) {
            const auto start = [&] { return starter->start(); };
            x11 ? onX->startBy(start) : onWayland->startBy(start);
        }
        for (int i = 0; i < warmup + captures; ++i) {
            const CaptureTimes times = x11 ? onX->capture(cuts[i % 2]) : onWayland->capture(cuts[i % 2]);
            const double wholeStart = starter ? starter->finish() : 0;
            if (i >= warmup) {
                toPicker << times.pressToPicker;
                toWindow << times.releaseToWindow;
                handOver << wholeStart;
            }
        }
    } catch (const CaptureFailed& failure) {
        std::fprintf(stderr, "capture_latency: %s\n", failure.what());
        return 1;
    }
    if (starter) {
        std::printf("{\"screen\": \"%dx%d\", \"command_to_picker_ms\": [%s], \"hand_over_ms\": [%s]}\n",
                    desktop.width(), desktop.height(), qPrintable(list(toPicker)), qPrintable(list(handOver)));
        return 0;
    }
    std::printf("{\"screen\": \"%dx%d\", \"press_to_picker_ms\": [%s], \"release_to_window_ms\": [%s]}\n", desktop.width(),
                desktop.height(), qPrintable(list(toPicker)), qPrintable(list(toWindow)));
    return 0;
}
