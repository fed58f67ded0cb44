#!/bin/bash
# The capture from end to end with Qt on XWayland in a Wayland session (a
# headless sway, QT_QPA_PLATFORM=xcb): the X server holds no pixels of the
# wallpaper, so the program reads the screen through the compositor, and the
# main window shows exactly the dragged region of the known wallpaper.
set -euo pipefail

E2E_SWAY_OPTIONS=--xwayland
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e-wayland.sh"
export QT_QPA_PLATFORM=xcb

show_wallpaper
start_program

capture 500 400 200 150
wait_until 10 shows 300 250 "$ix" "$iy" 200 150 || fail "the main window does not show the dragged region"

exit_program
echo "$name: passed"
