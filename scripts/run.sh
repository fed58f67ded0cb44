#!/bin/bash
# Installs what is missing, builds Pintravo and starts it on the current
# display: the Wayland session's, else the X display's.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target pintravo

# A Wayland session (WAYLAND_DISPLAY) comes first: Qt then talks to the
# compositor, and an X display the session may also offer (XWayland) is not
# needed. Otherwise an X display.
if [[ -n "${WAYLAND_DISPLAY:-}" ]]; then
  socket=$WAYLAND_DISPLAY
  if [[ "$socket" != /* ]]; then
    if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
      echo "Pintravo cannot find the Wayland display \"$WAYLAND_DISPLAY\": XDG_RUNTIME_DIR, the folder that holds it, is not set." >&2
      exit 1
    fi
    socket=$XDG_RUNTIME_DIR/$socket
  fi
  if [[ ! -S "$socket" ]]; then
    echo "Pintravo cannot reach the Wayland display \"$WAYLAND_DISPLAY\": there is no compositor at $socket." >&2
    exit 1
  fi
elif [[ -n "${DISPLAY:-}" ]]; then
  if ! xdpyinfo >/dev/null 2>&1 && command -v xdpyinfo >/dev/null; then
    echo "Pintravo cannot reach the X display \"$DISPLAY\"." >&2
    exit 1
  fi
else
  echo "There is no display to show Pintravo on: neither WAYLAND_DISPLAY (a Wayland session) nor DISPLAY (an X display) is set." >&2
  echo "Run it from a desktop session, or point DISPLAY at a running X server (for example: DISPLAY=:0 $0)." >&2
  exit 1
fi
exec build/app/pintravo "$@"
