#!/bin/bash
# The user is never left without a way back to the main window: the tray icon
# acts on the release of a press made on it (a press dragged off it does
# nothing); a click on it brings back a main window that the capture command
# left minimised; and when the tray host goes away while the window is in the
# tray, the window comes back by itself.
set -euo pipefail
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/script.sh"
on_own_xvfb --wm --tray -- "$@"
source "$TESTS_DIR/support/tray-session.sh"

start_pintravo
wait_until 10 is_shown "$MAIN" || fail "the main window did not show"

# In the tray, a press on the icon does nothing yet; dragged off the icon and
# released there, it does nothing at all. Nor does a right press dragged off.
open_tray_menu; pick 2
wait_until 5 is_hidden "$MAIN" || fail "N2 did not hide the main window"
xdotool mousemove --window "$ICON" 11 11 mousedown 1
sleep 0.5 # nothing is to happen: give it the time it would take
is_hidden "$MAIN" || fail "the main window came back on the press, before the release"
xdotool mousemove 300 300 mouseup 1
xdotool mousemove --window "$ICON" 11 11 mousedown 3 mousemove 300 300 mouseup 3
sleep 0.5
is_hidden "$MAIN" || fail "a press dragged off the icon and released there brought the main window back"
! find_menu || fail "a right press dragged off the icon opened the menu"
expect_menu "on off on" "after the presses dragged off the icon"
click_icon
wait_until 5 is_shown "$MAIN" || fail "a click on the icon did not bring the main window back"

# A capture cancelled with the window manager's close command (Alt+F4 on the
# picker) leaves the main window minimised; a click on the icon restores it.
click_in_main 56 32
picker_up() { [[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" == "捕捉屏幕画面" ]]; }
wait_until 5 picker_up || fail "the picker did not come up"
xdotool key alt+F4
wait_until 5 is_minimised "$MAIN" || fail "the cancelled capture did not leave the main window minimised"
expect_menu "off on on" "with the main window minimised by the capture"
click_icon
wait_until 5 is_shown "$MAIN" || fail "a click on the icon did not show the minimised main window"
wait_until 5 is_normal "$MAIN" || fail "the main window came back not in the normal state: $(wm_state "$MAIN")"
wait_until 5 is_active "$MAIN" || fail "the restored main window is not active"
expect_menu "off on on" "after the click restored the window"

# The tray host ends while the window is in the tray: the window comes back,
# and the menu (still the picture's context menu) says so.
open_tray_menu; pick 2
wait_until 5 is_hidden "$MAIN" || fail "N2 did not hide the main window before the tray went"
kill "${WITH_XVFB_TRAY_PID:?with-xvfb.sh names the tray host}"
wait_until 5 is_shown "$MAIN" || fail "the main window did not come back when the tray host ended"
wait_until 5 is_normal "$MAIN" || fail "the main window came back not in the normal state: $(wm_state "$MAIN")"
xdotool mousemove --window "$MAIN" 20 90 click 3
wait_until 5 find_menu || fail "a right click on the picture opened no menu"
states=$(menu_states)
close_menu
[[ "$states" == "off on on" ]] || fail "menu is \"$states\" after the tray went, expected \"off on on\""
echo "tray way back: all checks passed"
