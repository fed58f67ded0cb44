#!/bin/bash
# A modal window the window manager hides leaves every other window of the
# program dead. The picker (full screen, no frame) offers openbox no
# minimise, and minimised all the same it comes straight back; the About box
# minimised comes back with the program when the tray icon is clicked, and
# the main window under it answers again once it is closed.
set -euo pipefail
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/script.sh"
on_own_xvfb --screen 1024x768x24 --wm --tray -- "$@"
source "$TESTS_DIR/support/tray-session.sh"

start_pintravo
wait_until 10 is_shown "$MAIN" || fail "the main window did not show"

# Capture: the button at (56, 32).
click_in_main 56 32
picker_active() { [[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" == "捕捉屏幕画面" ]]; }
wait_until 5 picker_active || fail "the picker did not come up"
picker=$(xdotool getactivewindow)
actions=$(xprop -id "$picker" _NET_WM_ALLOWED_ACTIONS)
grep -q _NET_WM_ACTION_MINIMIZE <<<"$actions" && fail "openbox offers to minimise the picker: $actions"
xdotool windowminimize "$picker"
wait_until 5 picker_active || fail "the picker stayed minimised: $(wm_state "$picker")"
! is_minimised "$picker" || fail "the picker is still marked hidden: $(wm_state "$picker")"
sleep 0.3 # let it settle full screen before the drag
xdotool mousemove 100 100 mousedown 1 mousemove 150 140 mousemove 200 180 mouseup 1
wait_until 5 is_shown "$MAIN" || fail "the main window did not come back after the capture"

# The About box (button at (368, 32)) minimised through the window manager.
click_in_main 368 32
about() { xdotool search --onlyvisible --name '关于' | head -n1; }
wait_until 5 about >/dev/null || fail "the About box did not show"
box=$(about)
xdotool windowminimize "$box"
wait_until 5 is_minimised "$box" || fail "openbox did not minimise the About box"
click_icon
about_back() { ! is_minimised "$box" && is_mapped "$box"; }
wait_until 5 about_back || fail "a click on the tray icon left the About box minimised: $(wm_state "$box")"
xdotool windowactivate --sync "$box" key alt+F4 # openbox's close
about_gone() { [[ -z "$(about)" ]]; }
wait_until 5 about_gone || fail "the About box did not close"
# The main window answers again: its about button opens the box anew.
click_in_main 368 32
wait_until 5 about >/dev/null || fail "the main window's about button did nothing"
echo "modal windows minimised: all checks passed"
