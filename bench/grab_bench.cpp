// The screen grab as the capture command does it, against a bare MIT-SHM
// GetImage of the same area in the same run, and the repaint one band move
// causes over a frozen screen in the picker. They need an X display of their
// own (bench/run.sh starts Xvfb at each size) and skip themselves without one.
#include "ProgramWindows.h"
#include "Unit1.h"
#include "RoundTrip.h"
#include "Unit2.h"
#include "screen/ScreenSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPaintEvent>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <memory>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace {

bool onX11(benchmark::State& state)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return true;
    state.SkipWithError("needs an X display (bench/run.sh starts one)");
    return false;
}

QString sizeLabel(const QRect& rect)
{
    return QStringLiteral("%1x%2").arg(rect.width()).arg(rect.height());
}

// The least a grab can be: one MIT-SHM GetImage of a rectangle of the root
// window into a segment attached once, on a connection of its own.
class BareShmRead {
public:
    explicit BareShmRead(const QRect& rect)
        : m_rect(rect)
        , m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const size_t size = size_t(rect.width()) * size_t(rect.height()) * 4;
        const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        m_data = shmat(id, nullptr, 0);
        m_segment = xcb_generate_id(m_connection);
        xcb_generic_error_t* error =
            xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, m_segment, uint32_t(id), 0));
        shmctl(id, IPC_RMID, nullptr);
        m_attached = !error;
        std::free(error);
    }
    ~BareShmRead()
    {
        if (m_attached)
            xcb_shm_detach(m_connection, m_segment);
        shmdt(m_data);
        xcb_disconnect(m_connection);
    }
    BareShmRead(const BareShmRead&) = delete;
    BareShmRead& operator=(const BareShmRead&) = delete;

    bool attached() const { return m_attached; }

    void read()
    {
        xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
            m_connection,
            xcb_shm_get_image(m_connection, m_root, int16_t(m_rect.x()), int16_t(m_rect.y()), uint16_t(m_rect.width()),
                              uint16_t(m_rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
            nullptr);
        benchmark::DoNotOptimize(reply);
        std::free(reply);
    }

private:
    QRect m_rect;
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    void* m_data = nullptr;
    xcb_shm_seg_t m_segment = 0;
    bool m_attached = false;
};

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The grab as the capture command makes it (the primary monitor's place asked
// anew, the read, the picker's picture replaced), timed in turns with the bare
// read of the same area in the same loop, so that both meet the same load on
// the machine. Its time is the grab's; the bare read's is the counter bare_ms,
// and x_bare is the one over the other.
void Grab_CopyScreenToBmp(benchmark::State& state)
{
    if (!onX11(state))
        return;
    ProgramWindows windows; // as start-up makes them, for as long as the benchmark runs
    const QRect primary = platform::screen().primaryMonitor();
    BareShmRead bare(primary);
    if (!bare.attached()) {
        state.SkipWithError("the display cannot share memory");
        return;
    }
    for (int i = 0; i < 3; ++i) { // segments in place, as in a program that has grabbed before
        Form1->CopyScreenToBmp(Form2->Image1);
        bare.read();
    }
    double bareSeconds = 0;
    double grabSeconds = 0;
    for (auto _ : state) {
        bareSeconds += secondsOf([&] { bare.read(); });
        const double grab = secondsOf([&] { Form1->CopyScreenToBmp(Form2->Image1); });
        grabSeconds += grab;
        state.SetIterationTime(grab);
    }
    if (Form2->Image1->picture().graphic()->size() != primary.size())
        state.SkipWithError("the grab is not the primary monitor's size");
    state.counters["bare_ms"] = benchmark::Counter(bareSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["x_bare"] = grabSeconds / bareSeconds;
    state.SetLabel(sizeLabel(primary).toStdString());
}

// Counts the pixels a widget paints.
class PaintedArea : public QObject {
public:
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                pixels += qint64(rect.width()) * rect.height();
        return false;
    }
};

// One band move over the frozen screen in the shown picker, up to the pixels
// reaching the X server: what the move repaints, flushed. The band stays the
// same size whatever the screen's, so the cost must not grow with the screen.
void BandMove_Picker(benchmark::State& state)
{
    if (!onX11(state))
        return;
    ProgramWindows windows; // as start-up makes them, for as long as the benchmark runs
    Form1->CopyScreenToBmp(Form2->Image1);
    Form2->Show();
    QElapsedTimer wait;
    wait.start();
    while (!(Form2->windowHandle() && Form2->windowHandle()->isExposed()) && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    syncWithDisplay();

    Form2->Image1MouseDown(Form2->Image1, Qt::LeftButton, {}, 200, 150);
    Form2->Image1MouseMove(Form2->Image1, {}, 600, 450);
    QCoreApplication::processEvents();
    syncWithDisplay();

    PaintedArea painted;
    Form2->Image1->installEventFilter(&painted);
    int step = 0;
    for (auto _ : state) {
        const int d = (step++ % 2) ? 0 : 4; // back and forth by 4 pixels, as a drag goes
        Form2->Image1MouseMove(Form2->Image1, {}, 600 + d, 450 + d);
        QCoreApplication::processEvents(); // the repaint and the flush to the server
        syncWithDisplay();       // and the server done with it
    }
    Form2->Image1->removeEventFilter(&painted);
    state.counters["painted_px"] = benchmark::Counter(double(painted.pixels) / double(qMax<int64_t>(1, state.iterations())));
    state.SetLabel(sizeLabel(platform::screen().primaryMonitor()).toStdString());
    Form2->Image1MouseUp(Form2->Image1, Qt::LeftButton, {}, 0, 0);
    Form2->hide();
}

} // namespace

BENCHMARK(Grab_CopyScreenToBmp)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BandMove_Picker)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
