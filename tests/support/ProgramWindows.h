#pragma once

#include <functional>
#include <memory>

class QObject;

// The fixture every test and benchmark that needs the program's windows uses:
// the three windows made as start-up makes them (through the application
// object, main window first, then the About box and the picker), over whatever
// screen source is in place; gone again with the object.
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

    // Runs `inPicker` once the picker shows, for a capture that starts later
    // (a request from outside the window), as long as the returned watch lives.
    static std::unique_ptr<QObject> whenPickerShows(const std::function<void()>& inPicker);
};
