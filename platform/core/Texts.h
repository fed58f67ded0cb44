#pragma once

#include <QString>

// The texts that failures in every folder share. The platform's own failures
// are said in the interface's language, the technical detail after them in
// brackets (which also keeps the error box from adding a full stop).
namespace platform::texts {

// When memory or another resource of the system runs out.
inline QString outOfSystemResources(const QString& detail) { return QStringLiteral("系统资源不足。(%1)").arg(detail); }

} // namespace platform::texts
