#!/bin/bash
# The start-up show request: -iconic starts the program in the tray (no main
# window on the screen, no taskbar entry, the menu as "in the tray"), and the
# first left click on the icon brings the window up in the normal state where a
# normal start puts it; -maximized starts maximised; other arguments change nothing.
set -euo pipefail
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/script.sh"
on_own_xvfb --screen 1024x768x24 --wm --tray -- "$@"
source "$TESTS_DIR/support/tray-session.sh"

stop_pintravo() { kill "$PINTRAVO_PID"; wait "$PINTRAVO_PID" 2>/dev/null || true; }

no_window_of_ours_in_client_list() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST | sed 's/.*#//; s/,/ /g'); do
    xprop -id "$id" WM_CLASS | grep -q pintravo && return 1
  done
  return 0
}

# Where a normal start puts the main window.
start_pintravo
wait_until 10 is_shown "$MAIN" || fail "a normal start showed no main window"
first_place=$(frame_position "$MAIN")
stop_pintravo

# -iconic: only the icon.
start_pintravo -iconic
sleep 1 # time enough for a window to show, were there one
[[ -z "$(visible_titles)" ]] || fail "-iconic showed a window: $(visible_titles)"
no_window_of_ours_in_client_list || fail "-iconic left a taskbar entry"
expect_menu "on off on" "started with -iconic"
click_icon
wait_until 5 find_main || fail "the main window was never made"
wait_until 5 is_shown "$MAIN" || fail "a left click did not show the main window after -iconic"
wait_until 5 is_normal "$MAIN" || fail "the main window is not in the normal state: $(wm_state "$MAIN")"
[[ "$(frame_position "$MAIN")" == "$first_place" ]] || fail "the main window is at $(frame_position "$MAIN"), not at $first_place as after a normal start"
expect_menu "off on on" "after the first show"
stop_pintravo

# -maximized: maximised at once.
start_pintravo -maximized
wait_until 5 is_shown "$MAIN" || fail "-maximized showed no main window"
wait_until 5 is_maximized "$MAIN" || fail "-maximized did not maximise: $(wm_state "$MAIN")"
expect_menu "off on on" "started with -maximized"
stop_pintravo

# Anything else is ignored.
start_pintravo picture.png --iconic -x maximized
wait_until 5 is_shown "$MAIN" || fail "other arguments kept the main window from showing"
sleep 0.5
is_maximized "$MAIN" && fail "other arguments maximised the window"
[[ "$(frame_position "$MAIN")" == "$first_place" ]] || fail "other arguments moved the window to $(frame_position "$MAIN")"
echo "start-up show: all checks passed"
