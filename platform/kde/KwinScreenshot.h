#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QImage>
#include <QString>
#include <QVariantMap>
#include <chrono>

namespace platform {

// What KWin answered when asked for a picture of one output.
struct KwinCapture {
    enum Outcome {
        Captured,      // `picture` holds the output's pixels
        NotAuthorized, // KWin refuses this program (no menu entry allows it)
        NoKwin,        // no session bus, no KWin, or a KWin without ScreenShot2
        Failed,        // KWin failed, or its answer makes no picture
        TimedOut,      // no whole answer within the time limit
    };
    Outcome outcome = Failed;
    QImage picture;
    QString detail; // what the bus or KWin said, for the message
};

// Asks KWin (org.kde.KWin.ScreenShot2.CaptureScreen) for the output named
// `output` at its device resolution, without the pointer, and reads the raw
// pixels KWin writes into a pipe of ours. Waits in a local event loop (user
// input held back) for at most `limit`: the answer and the last pixel.
KwinCapture captureKwinScreen(const QString& output, std::chrono::milliseconds limit,
                              QDBusConnection bus = QDBusConnection::sessionBus());

// The picture that `pixels` make as KWin's `answer` describes them (its
// type, width, height, stride and QImage format). Pixels in the 32-bit layout
// of the program's screen are adopted as they are; others are converted. A
// null picture, and the reason in `problem`, when the answer does not fit the
// pixels.
QImage pictureOfRawAnswer(QByteArray pixels, const QVariantMap& answer, QString* problem);

} // namespace platform
