#pragma once

#include <QString>
#include <cstddef>

namespace platform {

// Writes a whole file in one block, so that a failure never costs the user a
// file, and a save never changes what the name stands for.
//
// The name's symbolic links are followed to the name they end in, as the
// system would; a dangling link creates the file it names. What is found
// there must be a regular file or nothing: a folder, FIFO, socket or device
// is refused untouched (and never opened).
//
// A new file is written beside its name and appears under it complete. An
// existing file is replaced the same way (a complete new file, synced, is
// renamed over it) and the new one gets its owner, group, mode and extended
// attributes, access lists among them. Where that cannot keep the file as
// its users see it (a file with other hard links, an owner or attribute the
// process cannot give, a folder that takes no new file), the file is written
// over in place instead, its old bytes first copied aside and put back if
// the new ones do not all get written. An existing file is replaced without
// a question.
//
// Failures throw PlatformError, and leave what the name stood for as it was:
//   "Cannot create file <fileName>": the name leads to a missing or
//       unwritable folder, to something other than a regular file, or to a
//       file the process may not write;
//   "Stream write error": the bytes could not all be written or synced (a
//       full disk, a file-size limit, an I/O error).
void writeFileSafely(const QString& fileName, const void* data, size_t size);

} // namespace platform
