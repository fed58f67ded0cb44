#pragma once

#include <QString>

// The texts this folder's failures carry, in one place.
namespace platform::texts {

inline QString cannotOpenDisplay() { return QStringLiteral("Cannot open the X display"); }
inline QString pixelFormatNotSupported() { return QStringLiteral("The display's pixel format is not supported"); }
inline QString screenNotRead() { return QStringLiteral("The screen could not be read"); }
inline QString displayConnectionClosed() { return QStringLiteral("The display connection is closed"); }
// `program`: the name the program gave itself at start-up.
inline QString cannotShareMemory(const QString& program) { return QStringLiteral("The display cannot share memory with %1").arg(program); }

} // namespace platform::texts
