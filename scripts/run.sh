#!/bin/bash
# Installs what is missing, builds Pintravo and starts it on the current display.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target pintravo

if [[ -z "${DISPLAY:-}" ]]; then
  echo "Pintravo needs an X display, and DISPLAY is not set. Run it from a desktop session," >&2
  echo "or point DISPLAY at a running X server (for example: DISPLAY=:0 $0)." >&2
  exit 1
fi
if ! xdpyinfo >/dev/null 2>&1 && command -v xdpyinfo >/dev/null; then
  echo "Pintravo cannot reach the X display \"$DISPLAY\"." >&2
  exit 1
fi
exec build/app/pintravo "$@"
