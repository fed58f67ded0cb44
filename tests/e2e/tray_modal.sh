#!/bin/bash
# The capture command minimises and hides the main window from code: that is
# not the user's minimise, so the tray menu does not change. The tray icon and
# its menu answer while a modal window (the About box) is open.
set -euo pipefail
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/script.sh"
on_own_xvfb --screen 1024x768x24 --wm --tray -- "$@"
source "$TESTS_DIR/support/tray-session.sh"

start_pintravo
wait_until 10 is_shown "$MAIN" || fail "the main window did not show"

# Capture: the button at (56, 32), a drag in the picker, the window comes back.
click_in_main 56 32
wait_until 5 is_hidden "$MAIN" || fail "the capture command did not hide the main window"
picker_active() { [[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" == "捕捉屏幕画面" ]]; }
wait_until 5 picker_active || fail "the picker did not come up"
sleep 0.3 # let it settle full screen before the drag
xdotool mousemove 100 100 mousedown 1 mousemove 150 140 mousemove 200 180 mouseup 1
wait_until 5 is_shown "$MAIN" || fail "the main window did not come back after the capture"
wait_until 5 is_normal "$MAIN" || fail "the main window came back not in the normal state: $(wm_state "$MAIN")"
sleep 0.3
is_shown "$MAIN" || fail "the main window went to the tray after the capture"
expect_menu "off on on" "after the capture"

# The About box (button at (368, 32)) is modal; the tray still answers.
click_in_main 368 32
about_up() { visible_titles | grep -q '关于'; }
wait_until 5 about_up || fail "the About box did not show"
expect_menu "off on on" "with the About box open"
open_tray_menu; pick 2
wait_until 5 is_hidden "$MAIN" || fail "N2 picked under the About box did not hide the main window"
click_icon
wait_until 5 is_shown "$MAIN" || fail "a left click under the About box did not show the main window"
about_up || fail "the About box went away"
expect_menu "off on on" "after showing under the About box"
echo "tray under capture and modal windows: all checks passed"
