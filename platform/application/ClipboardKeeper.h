#pragma once

#include <QStringList>

namespace platform {

// The copied picture outlives the program. On X the clipboard's contents live
// in the program that copied them: once it ends, they are gone, unless a
// clipboard manager takes them over (Qt hands them to one as the program
// ends). Where none runs, the program ends as usual and a keeper takes over:
// a copy of the program, started detached in a session of its own, which
// serves the same picture in the same formats until another program takes
// the clipboard, and then ends (as xclip and wl-copy do).
//
// The keeper is the program's own executable started again with the keeper
// argument, so that it is found wherever the program runs from (the build
// tree, an installed or packaged copy); the program's main() hands such a
// start to runClipboardKeeper before anything else. The picture goes to it on
// its standard input, written in full before it starts: the program never
// waits for the keeper.

// Called as the program ends, before the application object goes: when the
// program still owns the clipboard with a picture and no clipboard manager
// runs, starts the keeper with that picture. `arguments` are the program's
// own (the keeper gets them too, so that a -display option still holds).
void keepClipboardAfterExit(const QStringList& arguments);

// Whether the program was started as the keeper.
bool isClipboardKeeperCall(int argc, char** argv);

// The keeper's main(): reads the picture, takes the clipboard unless another
// program has taken it meanwhile, and serves it until another program takes
// it. Returns the exit status.
int runClipboardKeeper(int argc, char** argv);

} // namespace platform
