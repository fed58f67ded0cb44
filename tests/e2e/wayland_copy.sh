#!/bin/bash
# "到剪贴板" under a Wayland compositor (a headless sway, Qt on its Wayland
# platform): after a capture, the click on the button copies the picture, the
# confirmation is answered, and another program (wl-paste) finds the image
# types on the clipboard and pastes exactly the captured region as PNG. The
# program then ends at once, and starts no keeper for the picture there (on
# Wayland the copy lasts as long as the program, unless a clipboard manager
# keeps it).
set -euo pipefail

source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e-wayland.sh"

show_wallpaper
start_program
capture 401 301 151 121

click_button 3
answer_box
types=$(wl-paste --list-types) || fail "wl-paste finds nothing on the clipboard"
for type in image/png image/bmp image/jpeg; do
  grep -qx "$type" <<<"$types" || fail "the clipboard offers no $type; it offers: $(paste -sd ' ' <<<"$types")"
done
wl-paste --type image/png >"$work/pasted.png" || fail "wl-paste could not paste the picture as PNG"
check exact "$work/pasted.png" 0 0 "$work/wallpaper.png" 151 121 250 180 || fail "the pasted picture is not the captured region"

park_pointer
exit_program
for keeper in $(pgrep -f -- --keep-clipboard || true); do
  if tr '\0' '\n' <"/proc/$keeper/environ" 2>/dev/null | grep -qxF "WAYLAND_DISPLAY=$WAYLAND_DISPLAY"; then
    fail "a clipboard keeper (process $keeper) was started on Wayland"
  fi
done
echo "$name: passed"
