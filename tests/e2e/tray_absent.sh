#!/bin/bash
# With no tray host, nothing hides the main window where nothing could bring
# it back: started with -iconic, minimised by the user, or "最小化显示" picked
# in the picture's menu, the window is minimised and stays in the window
# manager's list, from where it comes back. Once a tray host runs, the same
# minimise hides the window to the tray again.
set -euo pipefail
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/script.sh"
on_own_xvfb --wm --screen 1024x768x24 -- "$@"
source "$TESTS_DIR/support/tray-session.sh"

# Minimised, but on the window manager's list; then brought back from there.
expect_minimised_and_back() {
  wait_until 5 is_minimised "$MAIN" || fail "$1 did not minimise the main window: $(wm_state "$MAIN")"
  in_client_list "$MAIN" || fail "$1 took the main window off the window manager's list"
  xdotool windowactivate "$MAIN"
  wait_until 5 is_shown "$MAIN" || fail "the main window could not be brought back after $1"
  wait_until 5 is_normal "$MAIN" || fail "the main window came back not in the normal state after $1: $(wm_state "$MAIN")"
  # Openbox gives the window the focus once it has drawn it back; a click
  # before that goes to openbox.
  wait_until 5 is_active "$MAIN" || fail "the main window did not become active after $1"
}

is_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }

# Just after openbox brings a window back, a click may still go to openbox
# (its root menu opens): the click is made again, up to three times.
open_picture_menu() {
  local try
  for try in 1 2 3; do
    xdotool mousemove --window "$MAIN" 20 90 click 3
    wait_until 3 find_menu && return 0
    xdotool key Escape
  done
  return 1
}

ICON= # no tray host, no icon
launch_pintravo -iconic
wait_until 10 find_main || fail "started with -iconic, the program made no main window"
expect_minimised_and_back "the start with -iconic"

xdotool windowminimize "$MAIN"
expect_minimised_and_back "the user's minimise"

open_picture_menu || fail "a right click on the picture opened no menu"
pick 2
expect_minimised_and_back "最小化显示"
open_picture_menu || fail "a right click on the picture opened no menu"
states=$(menu_states)
close_menu
[[ "$states" == "off on on" ]] || fail "menu is \"$states\" after the window came back, expected \"off on on\""

# A tray host starts: the icon docks, and the minimise hides to the tray.
trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true >"$SHOTS/trayer.log" 2>&1 &
TRAYER_PID=$!
wait_until 10 find_icon || fail "the icon did not dock in the tray host that came"
ICON=$(find_icon)
xdotool windowminimize "$MAIN"
wait_until 5 is_hidden "$MAIN" || fail "with a tray host, the minimise did not hide the main window to the tray"
click_icon
wait_until 5 is_shown "$MAIN" || fail "a click on the icon did not bring the main window back"
kill "$TRAYER_PID"
echo "tray absent: all checks passed"
