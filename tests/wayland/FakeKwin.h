#pragma once

// A stand-in for KWin's screenshot service (org.kde.KWin.ScreenShot2) on the
// session bus, on a connection of its own, so that the program's calls and
// pipe go through the bus as they would to KWin. It answers as the test says:
// with a picture's raw pixels written into the caller's pipe, a part of them,
// an answer whose pixels never end, KWin's refusal, or nothing at all.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QImage>
#include <QObject>
#include <QVariantMap>
#include <unistd.h>

class FakeKwin : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWin.ScreenShot2")
public:
    enum class Answer { Picture, HalfThePixels, PixelsNeverEnd, Refusal, Silence };

    FakeKwin()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-kwin")))
    {
        m_bus.registerObject(QStringLiteral("/org/kde/KWin/ScreenShot2"), this, QDBusConnection::ExportAllSlots);
        registered = m_bus.registerService(QStringLiteral("org.kde.KWin"));
    }
    ~FakeKwin() override
    {
        m_bus.unregisterService(QStringLiteral("org.kde.KWin"));
        m_bus.unregisterObject(QStringLiteral("/org/kde/KWin/ScreenShot2"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-kwin"));
    }

    bool registered = false;
    Answer answer = Answer::Picture;
    QImage picture; // sent in its own format, rows padded by 8 bytes

    // What the calls asked for.
    int calls = 0;
    QString lastOutput;
    QVariantMap lastOptions;

public slots:
    QVariantMap CaptureScreen(const QString& output, const QVariantMap& options, const QDBusUnixFileDescriptor& pipe)
    {
        ++calls;
        lastOutput = output;
        lastOptions = options;
        if (answer == Answer::Refusal) {
            sendErrorReply(QStringLiteral("org.kde.KWin.ScreenShot2.Error.NoAuthorized"),
                           QStringLiteral("The process is not authorized to take a screenshot"));
            return {};
        }
        if (answer == Answer::Silence) {
            setDelayedReply(true);
            return {};
        }
        const int stride = int(picture.bytesPerLine()) + 8;
        const QVariantMap metadata{{QStringLiteral("type"), QStringLiteral("raw")},
                                   {QStringLiteral("width"), uint(picture.width())},
                                   {QStringLiteral("height"), uint(picture.height())},
                                   {QStringLiteral("stride"), uint(stride)},
                                   {QStringLiteral("format"), uint(picture.format())}};
        // KWin answers first and writes the pixels afterwards; a small
        // picture fits into the pipe at once.
        setDelayedReply(true);
        m_bus.send(message().createReply(metadata));
        if (answer == Answer::PixelsNeverEnd) {
            m_heldPipe = pipe; // open, and silent
            return {};
        }
        const int rows = answer == Answer::HalfThePixels ? picture.height() / 2 : picture.height();
        QByteArray bytes(qsizetype(stride) * rows, char(0x5a));
        for (int y = 0; y < rows; ++y)
            memcpy(bytes.data() + qsizetype(y) * stride, picture.constScanLine(y), size_t(picture.bytesPerLine()));
        for (qsizetype written = 0; written < bytes.size();) {
            const ssize_t n = ::write(pipe.fileDescriptor(), bytes.constData() + written, size_t(bytes.size() - written));
            if (n <= 0)
                break;
            written += n;
        }
        return {};
    }

private:
    QDBusConnection m_bus;
    QDBusUnixFileDescriptor m_heldPipe;
};
