#pragma once

#include "core/PlatformError.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QPoint>
#include <QSize>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

namespace platform {

// Why a grab through the screen cast failed, for the source that may then
// read the screen another way.
class ScreencastError : public PlatformError {
public:
    enum Kind {
        Refused,    // the user's own answer: the dialog cancelled, or another monitor than the primary shared
        NotOffered, // no portal, or one without the screen cast
        Failed,     // offered, but no frame came: the portal, PipeWire or the wait failed
    };
    ScreencastError(Kind kind, const QString& message)
        : PlatformError(message)
        , m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The stream a started screen cast offers.
struct ScreencastStream {
    QDBusUnixFileDescriptor remote; // the PipeWire connection that reaches it
    std::uint32_t node = 0;
    std::optional<QPoint> position; // the monitor's place and size in the desktop's layout, where the portal tells
    std::optional<QSize> size;
    QString restoreToken; // what starts the next session without asking; empty: none was given
};

// One session of org.freedesktop.portal.ScreenCast: the monitor chosen (or
// restored from a token the portal gave an earlier session, so that the
// desktop asks nobody), its cast started without the pointer, and the
// PipeWire connection that carries it opened. The session ends with the
// object. Every step is answered within `limit` (a dialog the desktop shows
// the user included); a failure is a ScreencastError: a cancelled dialog is
// Refused, with the refused-screenshot text.
class ScreencastSession {
public:
    explicit ScreencastSession(std::chrono::milliseconds limit, QDBusConnection bus = QDBusConnection::sessionBus());
    ~ScreencastSession();
    ScreencastSession(const ScreencastSession&) = delete;
    ScreencastSession& operator=(const ScreencastSession&) = delete;

    // `restoreToken`: the token an earlier session gave (empty: ask the user).
    ScreencastStream start(const QString& restoreToken);

    // Another PipeWire connection to the started session's stream.
    QDBusUnixFileDescriptor openRemote();

    // Ends the session now (the desktop stops casting and takes down its
    // "screen is being shared" indicator); the destructor does it otherwise.
    void close();

private:
    std::chrono::milliseconds m_limit;
    QDBusConnection m_bus;
    QString m_session; // the session's object path while it is open
};

} // namespace platform
