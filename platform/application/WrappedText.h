#pragma once

#include <QString>

class QFont;
class QMessageBox;

namespace platform {

// `text` broken into lines no wider than `width` pixels in `font`: between
// words in Latin script, between any two characters in Chinese, inside a word
// only where it must (a long path has no spaces). A part in brackets (the
// technical detail after a message) starts a line of its own rather than
// being split, where it fits on one. The lines are then made as even as the
// same number of lines allows, so that none holds a lone short word. Line
// breaks already in the text stay. Nothing else of the text changes.
QString wrappedToWidth(const QString& text, const QFont& font, int width);

// Puts `text` into `box` broken into lines (as above) that fit the screen, and
// keeps the box from breaking them once more: a message box wraps a text wider
// than its own limit again, at a narrower width, which leaves a word or two
// at the end of each line.
void setWrappedText(QMessageBox& box, const QString& text);

} // namespace platform
