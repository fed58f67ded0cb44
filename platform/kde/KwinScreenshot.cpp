/*
 * Asks KWin over D-Bus for a picture of one output and turns the raw bytes it sends into a QImage.
 * The description comes in the bus reply and the pixels through a pipe, in either order, so
 * captureKwinScreen collects both in a local event loop. The socket notifier, the reply watcher
 * and the timer share its local variables, and the first of them to call finish() decides the
 * outcome. Once both parts are there, pictureOfRawAnswer checks the description against the bytes
 * and builds the picture.
 */
#include "KwinScreenshot.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace platform {

namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");
const QString screenshotPath = QStringLiteral("/org/kde/KWin/ScreenShot2");
const QString screenshotInterface = QStringLiteral("org.kde.KWin.ScreenShot2");
const QString notAuthorized = QStringLiteral("org.kde.KWin.ScreenShot2.Error.NoAuthorized");

// Formats whose bytes are those of the program's 32-bit layout (blue, green,
// red, one more) on this machine's byte order; the fourth byte is never read.
bool isXrgbLayout(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
}

// Closes a file descriptor when it goes.
class OwnedFd {
public:
    explicit OwnedFd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~OwnedFd() { reset(); }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int get() const { return m_fd; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Forgetting the number keeps the destructor from closing it a second time, when it may
        // already belong to another file.
        m_fd = -1;
    }

private:
    int m_fd;
};

} // namespace

QImage pictureOfRawAnswer(QByteArray pixels, const QVariantMap& answer, QString* problem)
{
    const auto fail = [&](const QString& why) {
        if (problem)
            *problem = why;
        return QImage();
    };
    // An answer without a type counts as raw.
    const QString type = answer.value(QStringLiteral("type"), QStringLiteral("raw")).toString();
    if (type != QLatin1String("raw"))
        return fail(QStringLiteral("KWin sent a picture of type \"%1\"").arg(type));
    bool ok[4] = {};
    const qulonglong width = answer.value(QStringLiteral("width")).toULongLong(&ok[0]);
    const qulonglong height = answer.value(QStringLiteral("height")).toULongLong(&ok[1]);
    const qulonglong stride = answer.value(QStringLiteral("stride")).toULongLong(&ok[2]);
    const qulonglong formatNumber = answer.value(QStringLiteral("format")).toULongLong(&ok[3]);
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3])
        return fail(QStringLiteral("KWin's answer lacks the picture's width, height, stride or format"));
    // QImage takes int sizes. The bound also keeps the products below from overflowing: stride *
    // height stays under 2^62.
    constexpr qulonglong largest = std::numeric_limits<int>::max();
    if (width == 0 || height == 0 || width > largest || height > largest || stride > largest)
        return fail(QStringLiteral("KWin sent a picture of %1 x %2 pixels").arg(width).arg(height));
    if (formatNumber == QImage::Format_Invalid || formatNumber >= QImage::NImageFormats)
        return fail(QStringLiteral("KWin sent pixels in an unknown format %1").arg(formatNumber));
    const auto format = QImage::Format(formatNumber);
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // The bits of a row are rounded up to whole bytes: 10 pixels at 1 bit need (10 + 7) / 8 = 2
    // bytes, 1920 pixels at 32 bits need 7680. A longer stride is padding and is accepted.
    if (depth <= 0 || stride < (width * depth + 7) / 8)
        return fail(QStringLiteral("KWin sent rows of %1 bytes for %2 pixels of format %3").arg(stride).arg(width).arg(formatNumber));
    if (qulonglong(pixels.size()) < stride * height)
        return fail(QStringLiteral("KWin sent %1 of the %2 bytes of a %3 x %4 picture")
                        .arg(pixels.size()).arg(stride * height).arg(width).arg(height));

    // The picture keeps the bytes read from the pipe as they are.
    auto* storage = new QByteArray(std::move(pixels));
    // QImage does not copy the buffer it is given, so the byte array lives on the heap until the
    // last image sharing it calls the cleanup function. Labelling the 32-bit formats with alpha as
    // RGB32 makes the fourth byte ignored without touching a pixel.
    const QImage raw(reinterpret_cast<uchar*>(storage->data()), int(width), int(height), qsizetype(stride),
                     isXrgbLayout(format) ? QImage::Format_RGB32 : format,
                     [](void* data) { delete static_cast<QByteArray*>(data); }, storage);
    return isXrgbLayout(format) ? raw : raw.convertToFormat(QImage::Format_RGB32);
}

KwinCapture captureKwinScreen(const QString& output, std::chrono::milliseconds limit, QDBusConnection bus)
{
    if (!bus.isConnected())
        return {KwinCapture::NoKwin, {}, QStringLiteral("no D-Bus session bus")};
    int ends[2];
    // The read end must not block: the handler below reads until the pipe is empty and then has to
    // return to the event loop, or neither the reply nor the timer would be served.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return {KwinCapture::Failed, {}, QStringLiteral("cannot make a pipe: %1").arg(qt_error_string(errno))};
    OwnedFd readEnd(ends[0]);
    OwnedFd writeEnd(ends[1]);
    // Fewer wake-ups for a large screen; the default size works too.
    ::fcntl(readEnd.get(), F_SETPIPE_SZ, 1 << 20);

    KwinCapture capture;
    bool settled = false;
    bool answered = false;
    bool drained = false;
    QVariantMap answer;
    QByteArray pixels;
    QEventLoop loop;
    const auto finish = [&](KwinCapture::Outcome outcome, const QString& detail) {
        // Later events, such as an error after the picture is whole, must not overwrite the first
        // outcome.
        if (settled)
            return;
        settled = true;
        capture.outcome = outcome;
        capture.detail = detail;
        loop.quit();
    };
    qulonglong expected = 0; // the bytes the answer announces
    // Whole once the answer has come and the pixels it announces (or KWin
    // closed its end of the pipe, which the pending call's copy of the
    // message keeps open until the answer has come).
    const auto finishWhenWhole = [&] {
        // A 3840 x 2160 picture with a stride of 15360 is whole at 33177600 bytes. If the pipe
        // ends sooner, the short data still goes on, and pictureOfRawAnswer reports how much is
        // missing.
        if (!answered || settled || (!drained && qulonglong(pixels.size()) < expected))
            return;
        QString problem;
        capture.picture = pictureOfRawAnswer(std::move(pixels), answer, &problem);
        finish(capture.picture.isNull() ? KwinCapture::Failed : KwinCapture::Captured, problem);
    };

    QSocketNotifier readable(readEnd.get(), QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, &loop, [&] {
        for (;;) {
            // Room reserved for the whole picture once the answer has told
            // its size; until then, room that doubles.
            if (pixels.size() == pixels.capacity())
                pixels.reserve(qMax<qsizetype>(pixels.capacity() * 2, 1 << 20));
            const qsizetype before = pixels.size();
            // The array is stretched over its whole capacity so that read() can fill it, then cut
            // back to the bytes that came.
            pixels.resize(pixels.capacity());
            const ssize_t got = ::read(readEnd.get(), pixels.data() + before, size_t(pixels.size() - before));
            // Saved at once, since the calls that follow may change errno.
            const int readError = errno;
            pixels.resize(before + qMax<ssize_t>(got, 0));
            if (got > 0) {
                if (answered && qulonglong(pixels.size()) >= expected) {
                    finishWhenWhole();
                    // The pixels have been moved into the picture by now, so the loop must not
                    // read on into the array.
                    return;
                }
                continue;
            }
            if (got == 0) {
                // A pipe whose writers are gone stays readable, so the notifier would fire again
                // and again.
                readable.setEnabled(false);
                drained = true;
                finishWhenWhole();
            } else if (readError != EAGAIN && readError != EINTR) {
                finish(KwinCapture::Failed, QStringLiteral("cannot read KWin's pixels: %1").arg(qt_error_string(readError)));
            }
            // An empty pipe or an interrupted read ends just this round; the notifier fires again
            // when there is more.
            return;
        }
    });

    std::unique_ptr<QDBusPendingCallWatcher> watcher;
    {
        // The message holds a copy of the pipe's write end until it goes:
        // KWin's close alone must end the pixels.
        QDBusMessage call = QDBusMessage::createMethodCall(kwinService, screenshotPath, screenshotInterface,
                                                           QStringLiteral("CaptureScreen"));
        call << output
             << QVariantMap{{QStringLiteral("include-cursor"), false}, {QStringLiteral("native-resolution"), true}}
             << QVariant::fromValue(QDBusUnixFileDescriptor(writeEnd.get()));
        // The bus's own limit comes after ours, which says what was missing.
        watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call, int(limit.count()) + 1000));
    }
    // The message carries its own duplicate of the descriptor. Ours must be closed too, or the
    // read end would never see the end of the data.
    writeEnd.reset();
    QObject::connect(watcher.get(), &QDBusPendingCallWatcher::finished, &loop, [&] {
        const QDBusPendingReply<QVariantMap> reply = *watcher;
        if (reply.isError()) {
            const QDBusError error = reply.error();
            const QString detail = error.name() + QStringLiteral(": ") + error.message();
            // NotAuthorized and NoKwin make KwinScreen give up on KWin for good, so they are kept
            // for a refusal or a missing service or interface. Other errors become Failed, after
            // which the next grab asks KWin again.
            if (error.name() == notAuthorized)
                finish(KwinCapture::NotAuthorized, detail);
            else if (error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::UnknownInterface
                     || error.type() == QDBusError::UnknownMethod || error.type() == QDBusError::UnknownObject)
                finish(KwinCapture::NoKwin, detail);
            else
                finish(KwinCapture::Failed, detail);
            return;
        }
        answer = reply.value();
        answered = true;
        // Missing fields count as 0 here, so the wait ends at once and pictureOfRawAnswer names
        // the problem.
        expected = answer.value(QStringLiteral("stride")).toULongLong() * answer.value(QStringLiteral("height")).toULongLong();
        // The announced size is not yet checked, so 4 GiB or more is not reserved on its word.
        if (expected > qulonglong(pixels.capacity()) && expected < (qulonglong(1) << 32))
            pixels.reserve(qsizetype(expected));
        // The sent message, and with it our copy of the pipe's write end,
        // goes with the pending call.
        watcher.release()->deleteLater();
        // The pixels may all have come before the answer, and then no further pipe event would
        // finish the capture.
        finishWhenWhole();
    });

    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        // The detail tells which half was missing: the answer itself, or pixels after it.
        finish(KwinCapture::TimedOut, answered ? QStringLiteral("%1 bytes of the picture within %2 s").arg(pixels.size()).arg(limit.count() / 1000.0)
                                               : QStringLiteral("no answer within %1 s").arg(limit.count() / 1000.0));
    });
    timer.start(limit);
    // A quit() before exec() has no effect, so a settled capture must not enter the loop.
    if (!settled)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return capture;
}

} // namespace platform
