#pragma once

#include <string>

// What a start of the program is asked on its command line. The toolkit's
// options (-iconic, -maximized, -display, …) are the platform's; anything
// else the program does not know is ignored.
struct CommandLine {
    bool help = false;         // --help: the usage on standard output
    bool version = false;      // --version: the version on standard output
    bool capture = false;      // --capture: run the capture command at once
    bool dbusActivated = false; // --dbus-activated: started by the session bus, whose request follows
};

CommandLine readCommandLine(int argc, const char* const* argv);

// The usage --help prints: the options, what each does.
std::string usageText();

// What --version prints: the product and its version.
std::string versionText();
