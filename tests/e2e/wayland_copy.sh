#!/bin/bash
# "到剪贴板" under a Wayland compositor (a headless sway, Qt on its Wayland
# platform): after a capture, the click on the button copies the picture, the
# confirmation is answered, and another program (wl-paste) finds the image
# types on the clipboard and pastes exactly the captured region as PNG. The
# program then ends at once, and the picture outlives it: a keeper serves it
# through the compositor's data control until another program (wl-copy) takes
# the clipboard, and then ends.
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
# The keepers serving this compositor's clipboard.
keepers() {
  local keeper
  for keeper in $(pgrep -f -- --keep-clipboard || true); do
    tr '\0' '\n' <"/proc/$keeper/environ" 2>/dev/null | grep -qxF "WAYLAND_DISPLAY=$WAYLAND_DISPLAY" && echo "$keeper"
  done
  return 0
}
paste_kept() { wl-paste --type image/png >"$work/kept.png" && [[ -s "$work/kept.png" ]]; }
wait_until 5 paste_kept || fail "once the program ended, wl-paste found no picture on the clipboard"
check exact "$work/kept.png" 0 0 "$work/wallpaper.png" 151 121 250 180 || fail "the kept picture is not the captured region"
[[ $(keepers | wc -l) == 1 ]] || fail "not one keeper serves the picture: $(keepers | paste -sd ' ')"

echo "copied after" | wl-copy
no_keeper() { [[ -z $(keepers) ]]; }
wait_until 5 no_keeper || fail "the keeper did not end when another program took the clipboard"
[[ $(wl-paste --no-newline) == "copied after" ]] || fail "the clipboard does not hold what wl-copy put there"
echo "$name: passed"
