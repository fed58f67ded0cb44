#pragma once

#include <QString>

namespace platform {

// The tray keeps at most this many bytes of a tip, counted in the code page of
// the program's texts (GB2312, where a Chinese character takes two bytes).
inline constexpr int TrayTipBytes = 63;

// `text` cut to its first `maxBytes` bytes in GB2312, never in the middle of a
// character: a character that does not fit whole is left out with all after it.
QString cutToCodePageBytes(const QString& text, int maxBytes = TrayTipBytes);

} // namespace platform
