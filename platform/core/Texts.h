#pragma once

#include <QString>

// The texts that failures in every folder share.
namespace platform::texts {

// When memory, shared memory or another resource of the system runs out.
inline QString outOfSystemResources() { return QStringLiteral("Out of system resources"); }

} // namespace platform::texts
