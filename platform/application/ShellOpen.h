#pragma once

#include <QString>

namespace platform {

// Asks the desktop to open a web address in the user's default browser and
// returns at once; the program does not wait for the browser, and a failure
// shows nothing.
void openUrl(const QString& address);

} // namespace platform
