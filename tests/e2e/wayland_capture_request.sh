#!/bin/bash
# The capture from outside the window under a Wayland compositor (a headless
# sway with a session bus, Qt on its Wayland platform): `pintravo --capture`
# with the program running opens its picker, and the drag becomes its main
# picture; then the whole path a user takes: Print, bound in sway to
# `pintravo --capture`, pressed on the virtual keyboard. The second start runs
# as sway runs it (sway's user, sway's environment) and ends once it has
# handed the request over: the picker and the main window stay the first
# program's.
set -euo pipefail

E2E_SWAY_OPTIONS=--dbus
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e-wayland.sh"

# The process ids of the windows titled $1 that show.
window_pids() {
  swaymsg -t get_tree | jq -r --arg title "$1" '.. | objects | select(has("pid") and .name == $title and .visible) | .pid'
}
# drag_in_picker X1 Y1 X2 Y2: the picker shows the frozen wallpaper, belongs
# to the first program, and takes the drag; the main window comes back.
drag_in_picker() {
  wait_until 10 picker_shown || fail "the picker did not appear"
  [[ "$(window_pids "捕捉屏幕画面")" == "$program" ]] || fail "the picker is not the running program's: $(window_pids "捕捉屏幕画面")"
  wait_until 10 shows $(($3 - $1)) $(($4 - $2)) "$1" "$2" "$1" "$2" || fail "the picker does not show the frozen screen"
  input drag "$1" "$2" "$3" "$4"
  wait_until 10 picker_gone || fail "the picker did not close"
  wait_until 10 main_window_shown || fail "the main window did not come back"
  [[ "$(window_pids "$PINTRAVO_TITLE")" == "$program" ]] || fail "main windows of: $(window_pids "$PINTRAVO_TITLE")"
  park_pointer
  locate_main_window
  ix=$((wx + 2 * scale)) iy=$((wy + 67 * scale))
}

show_wallpaper
start_program

status=0
timeout 10 "$PINTRAVO" --capture 2>"$work/second.log" || status=$?
[[ $status == 0 ]] || fail "the second start ended with status $status: $(cat "$work/second.log")"
drag_in_picker 201 151 501 401
wait_until 10 shows 300 250 "$ix" "$iy" 201 151 || fail "the main window does not show the region dragged after --capture"

# sway runs the bound command as its own user, in its own environment, with
# the session bus's address given on the line.
swaymsg "bindsym Print exec env DBUS_SESSION_BUS_ADDRESS='$DBUS_SESSION_BUS_ADDRESS' '$PINTRAVO' --capture" >/dev/null ||
  fail "sway did not take the key binding"
input key ff61 # Print
drag_in_picker 101 81 341 261
wait_until 10 shows 240 180 "$ix" "$iy" 101 81 || fail "the main window does not show the region dragged after Print"

exit_program
echo "$name: passed"
