#pragma once

namespace platform {

// Waits until the display server has carried out every request the program has
// sent so far (a window hidden really is unmapped). Does nothing off X11.
void syncWithDisplay();

} // namespace platform
