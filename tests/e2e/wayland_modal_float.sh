#!/bin/bash
# Under a tiling compositor (a headless sway, Qt on its Wayland platform) the
# program's modal windows belong to the window they came from: sway floats
# them, centred on the output, and the main window keeps its size instead of
# being tiled beside them. Seen for the About box and for a message box.
set -euo pipefail

source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e-wayland.sh"

# The floating windows whose title matches $1: x y width height.
floating() {
  swaymsg -t get_tree | jq -r --arg title "$1" \
    '.. | objects | select(.type == "workspace") | .floating_nodes[] | select(.name | test($title)) | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)"'
}
# expect_floating_centred TITLE WHAT
expect_floating_centred() {
  local x y w h
  wait_until 10 floating "$1" >/dev/null || true
  read -r x y w h < <(floating "$1" | head -1) || fail "the $2 does not float: $(swaymsg -t get_tree | jq -c '[.. | objects | select(has("pid")) | {name, rect, type}]')"
  local dx=$((2 * x + w - width / scale)) dy=$((2 * y + h - height / scale))
  ((${dx#-} <= 6 && ${dy#-} <= 6)) || fail "the $2 is not centred: ${w}x${h} at $x,$y on ${width}x${height}"
  read -r _ _ mw mh < <(windows_titled "$PINTRAVO_TITLE" | head -1)
  [[ "$mw $mh" == "$main_size" ]] || fail "with the $2 open the main window is ${mw}x${mh}, not $main_size"
}

start_program
read -r _ _ mw mh < <(windows_titled "$PINTRAVO_TITLE" | head -1)
main_size="$mw $mh"

click_button 4
about_shown() { [[ -n $(floating '关于') ]] || [[ -n $(swaymsg -t get_tree | jq -r '.. | objects | select(has("pid") and (.name // "" | test("关于"))) | .name') ]]; }
wait_until 10 about_shown || fail "the About box did not show"
expect_floating_centred '关于' "About box"
shot "$work/about.png"
swaymsg '[title="关于"] kill' >/dev/null
about_gone() { ! about_shown; }
wait_until 10 about_gone || fail "the About box did not close"

# "到剪贴板" with no picture: the plain message box.
click_button 3
wait_until 10 message_box || fail "no message box"
expect_floating_centred "^$PINTRAVO_TITLE\$" "message box"
answer_box

park_pointer
exit_program
echo "$name: passed"
