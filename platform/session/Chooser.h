#pragma once

#include "Desktop.h"
#include "SessionFacts.h"

class QImage;

namespace platform {

// The session's facts as they are now: what Qt runs on (so after the
// application object is made), the desktop's names, the compositor's globals in
// a Wayland session, and the value of `screenSourceVariable`.
SessionFacts readSessionFacts(const QString& screenSourceVariable);

// The desktop for `facts`, with the screen source they force in place of its
// own. Throws PlatformError for a forced source nobody knows.
std::unique_ptr<Desktop> chooseDesktop(const SessionFacts& facts);

// The clipboard keeper's side (ClipboardKeeper.h): serves `picture` on the
// clipboard of the windowing system that made `claim`
// (WindowSystem::clipboardKeeperClaim). Returns the exit status.
int serveKeptClipboard(const QString& claim, const QImage& picture, int argc, char** argv);

} // namespace platform
