#pragma once

#include <QString>

class QFont;

namespace platform {

// `text` broken into lines no wider than `width` pixels in `font`: between
// words where it can, inside a word where it must (a long path has no spaces).
// Line breaks already in the text stay. Nothing else of the text changes.
QString wrappedToWidth(const QString& text, const QFont& font, int width);

} // namespace platform
