#pragma once

namespace platform {
class Application;
}

// Start-up's first step, before any window: the application object is told
// who the program is (the maker's values) and how its interface looks, checks
// the display (PlatformError when the program cannot run on it) and takes the
// program's title. The test programs and the benchmarks start the same way.
void prepareApplication(platform::Application& application);
