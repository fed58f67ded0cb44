#!/bin/bash
# The capture from end to end in a KDE Plasma session (a headless KWin, Qt on
# its Wayland platform, then Qt on XWayland): "抓取屏幕", a drag with KWin's
# fake pointer over the frozen known wallpaper, and the main window back
# showing exactly the dragged region, one picture pixel per device pixel.
# KWin hands over the screen itself: the dragged region holds the place where
# the pointer pressed "抓取屏幕", and shows no pointer there; no picture file
# is left anywhere in the user's home. E2E_SCALE (1) sets the output's scale;
# Qt on XWayland is tried at scale 1 only, where KWin shows X windows unscaled.
set -euo pipefail

E2E_SCALE=${E2E_SCALE:-1}
E2E_KDE_OPTIONS=--xwayland
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e-kde.sh"

# capture_around_button: a capture whose region, 301 x 221 device pixels,
# holds the middle of the capture button where the pointer pressed it.
capture_around_button() {
  local bx=$((wx + 56 * scale)) by=$((wy + 32 * scale))
  left=$((bx - 150)) top=$((by - 100))
  ((left < 0)) && left=0
  ((top < 0)) && top=0
  capture "$left" "$top" $((left + 301)) $((top + 221))
  wait_until 10 shows 301 221 "$ix" "$iy" "$left" "$top" ||
    fail "$1: the main window does not show the dragged region (or the pointer is in it)"
}
no_picture_files() {
  local files
  files=$(find "$HOME" -type f \( -iname '*.png' -o -iname '*.jpg' \) 2>/dev/null)
  [[ -z "$files" ]] || fail "$1: picture files left behind: $files"
}

show_wallpaper
start_program
capture_around_button "Qt on Wayland"
no_picture_files "Qt on Wayland"
# A second capture takes the same way.
capture_around_button "Qt on Wayland, again"
exit_program

if [[ $scale == 1 ]]; then
  QT_QPA_PLATFORM=xcb start_program
  capture_around_button "Qt on XWayland"
  no_picture_files "Qt on XWayland"
  exit_program
fi
echo "$name: passed"
