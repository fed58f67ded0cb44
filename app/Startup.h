#pragma once

#include "application/Application.h"

// Who the program is (the maker's values, the desktop's id for it) and how its
// interface looks: what start-up tells the platform.
platform::ProgramInfo programInfo();

// Start-up's first step, before any window: the application object is told
// who the program is and how its interface looks, checks the display
// (PlatformError when the program cannot run on it) and takes the program's
// title. The test programs and the benchmarks start the same way.
void prepareApplication(platform::Application& application);
