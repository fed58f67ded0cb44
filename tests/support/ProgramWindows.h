#pragma once

#include "graphics/Bitmap.h"

#include <QRect>
#include <functional>

// The three windows as start-up makes them (main window, About box, picker),
// over whatever screen source is in place; gone again with the object.
class ProgramWindows {
public:
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // Presses the capture button. `inPicker` runs once the picker shows and is
    // expected to end it (a release, a close); should it not, the picker is
    // closed after a while so that the test goes on.
    static void capture(const std::function<void()>& inPicker);
};

// Where two pictures differ: empty when they hold the same colours at the same
// places; else the first differing pixel, as text for a failure message.
QString firstDifference(const platform::Bitmap& seen, const platform::Bitmap& expected);

// Like firstDifference, ignoring the pixels of `except`.
QString firstDifferenceOutside(const platform::Bitmap& seen, const platform::Bitmap& expected, const QRect& except);

// Failure messages show texts as text.
#include <ostream>
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ")";
}
