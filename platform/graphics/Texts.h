#pragma once

#include <QString>

// The texts this folder's failures carry, in one place: stand-ins for the
// component library's own messages, kept as the program's users know them,
// and the platform's own, said in the interface's language with the technical
// detail after it in brackets.
namespace platform::texts {

inline QString cannotCreateFile(const QString& fileName) { return QStringLiteral("Cannot create file %1").arg(fileName); }
inline QString streamWriteError() { return QStringLiteral("Stream write error"); }
// A failed write over a file whose old content could not be put back either.
inline QString streamWriteErrorOldContentKept(const QString& fileName, const QString& copy)
{
    return QStringLiteral("Stream write error\n\n%1 原来的内容未能放回，现保存在 %2。").arg(fileName, copy);
}
inline QString jpegError(int messageCode) { return QStringLiteral("JPEG error #%1").arg(messageCode); }
inline QString outOfMemory(const QString& detail) { return QStringLiteral("内存不足。(%1)").arg(detail); }
inline QString cannotRead(const QString& path, const QString& why) { return QStringLiteral("无法读取 %1。(%2)").arg(path, why); }

} // namespace platform::texts
