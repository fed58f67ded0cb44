#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

// A failure inside a platform call. It ends the event handler it happens in; the
// application shows its text in the error box and the event loop goes on.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace platform
