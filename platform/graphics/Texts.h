#pragma once

#include <QString>

// The texts this folder's failures carry, in one place: stand-ins for the
// component library's own messages.
namespace platform::texts {

inline QString cannotCreateFile(const QString& fileName) { return QStringLiteral("Cannot create file %1").arg(fileName); }
inline QString streamWriteError() { return QStringLiteral("Stream write error"); }
inline QString jpegError(int messageCode) { return QStringLiteral("JPEG error #%1").arg(messageCode); }
inline QString outOfMemory() { return QStringLiteral("Out of memory"); }
inline QString cannotRead(const QString& path, const QString& why) { return QStringLiteral("Cannot read %1: %2").arg(path, why); }

} // namespace platform::texts
