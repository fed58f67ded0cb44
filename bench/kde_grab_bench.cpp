// The screen grab on KDE Plasma (bench/desktop/kde.sh runs it in a headless
// KWin at each size): the program's grab through KWin (KwinScreen), in turns
// with the least KWin's own route can be: one ScreenShot2 call for the raw
// pixels of the output, read from the pipe into a buffer made once, nothing
// done with them. Outside a KDE session, or where KWin refuses this program
// (its menu entry must list org.kde.KWin.ScreenShot2), they skip themselves.
#include "kde/KwinScreen.h"

#include <QDBusConnection>
#include <algorithm>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One raw CaptureScreen of `output`: the call, then every byte KWin writes.
// The number of bytes, or -1 and `error`.
long bareKwinCapture(const QString& output, std::vector<char>& buffer, std::string& error)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        error = "no pipe";
        return -1;
    }
    ::fcntl(ends[0], F_SETPIPE_SZ, 1 << 20);
    QDBusMessage reply;
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
                                                           QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureScreen"));
        call << output << QVariantMap{{QStringLiteral("include-cursor"), false}, {QStringLiteral("native-resolution"), true}}
             << QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]));
        ::close(ends[1]);
        // KWin answers, then writes the pixels: the blocking call is done
        // before the first byte, and the message with its copy of the write
        // end goes with this scope.
        reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    }
    if (reply.type() == QDBusMessage::ErrorMessage) {
        ::close(ends[0]);
        error = reply.errorName().toStdString() + ": " + reply.errorMessage().toStdString();
        return -1;
    }
    long total = 0;
    for (;;) {
        if (size_t(total) == buffer.size())
            buffer.resize(buffer.size() * 2 + (1 << 20));
        const ssize_t got = ::read(ends[0], buffer.data() + total, buffer.size() - size_t(total));
        if (got <= 0)
            break;
        total += got;
    }
    ::close(ends[0]);
    return total;
}

bool inKde(benchmark::State& state)
{
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("KDE")) && qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return true;
    state.SkipWithError("needs a KDE Plasma session (bench/desktop/kde.sh starts one)");
    return false;
}

// The program's grab and KWin's bare route in turns, so that both meet the
// same state of the machine: each timed alone (manual time), labelled with
// the bare route's median beside the grab's.
void KdeGrab_KwinScreenShot2(benchmark::State& state)
{
    if (!inKde(state))
        return;
    platform::KwinScreen screen;
    const QRect monitor = screen.primaryMonitor();
    std::vector<char> buffer;
    std::vector<double> bare;
    std::string failed;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const platform::Bitmap grab = screen.grabPrimaryMonitor();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!screen.asksKwin()) {
            failed = "KWin refuses this program: its menu entry must list org.kde.KWin.ScreenShot2";
            break;
        }
        if (grab.size() != monitor.size())
            failed = "the grab is not the monitor's size";
        std::string error;
        const auto bareStart = std::chrono::steady_clock::now();
        const long bytes = bareKwinCapture(QStringLiteral("Virtual-0"), buffer, error);
        bare.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - bareStart).count());
        if (bytes < 0)
            failed = error;
    }
    if (!failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    std::sort(bare.begin(), bare.end());
    const double median = bare.empty() ? 0 : bare[bare.size() / 2];
    state.counters["bare_ms"] = median * 1000;
    state.SetLabel(QStringLiteral("%1x%2").arg(monitor.width()).arg(monitor.height()).toStdString());
}

} // namespace

BENCHMARK(KdeGrab_KwinScreenShot2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
