#pragma once

#include <QString>

// The texts this folder's failures carry, in one place: stand-ins for the
// component library's own messages, kept as the program's users know them,
// and the platform's own, said in the interface's language with the technical
// detail after it in brackets.
namespace platform::texts {

inline QString cannotCreateFile(const QString& fileName) { return QStringLiteral("Cannot create file %1").arg(fileName); }
inline QString streamWriteError() { return QStringLiteral("Stream write error"); }
inline QString jpegError(int messageCode) { return QStringLiteral("JPEG error #%1").arg(messageCode); }
inline QString outOfMemory(const QString& detail) { return QStringLiteral("内存不足。(%1)").arg(detail); }
inline QString cannotRead(const QString& path, const QString& why) { return QStringLiteral("无法读取 %1。(%2)").arg(path, why); }

} // namespace platform::texts
