#pragma once

#include <QString>
#include <cstddef>

namespace platform {

// Writes a whole file in one block, so that a failure never costs the user a
// file: the bytes go into a new temporary file in the target's folder, which
// is synced to the disk and only then renamed over the target. On any
// failure the temporary goes away and an existing file of that name stays as
// it was. An existing file is replaced without a question; it keeps its
// permissions. Saving over a symbolic link writes the file it points to.
//
// Failures throw PlatformError:
//   "Cannot create file <fileName>": the folder cannot be written, the name
//       is a folder, an existing file of that name is read-only, or the
//       finished file cannot take the target's place;
//   "Stream write error": the bytes could not all be written or synced (a
//       full disk, a file-size limit, an I/O error).
void writeFileSafely(const QString& fileName, const void* data, size_t size);

} // namespace platform
