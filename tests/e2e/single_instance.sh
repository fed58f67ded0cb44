#!/bin/bash
# One program per session, on X with openbox, trayer and a session bus: a
# second start brings the window back from the tray and ends, leaving one
# program and one tray icon; `pintravo --capture` from the tray runs the
# capture in the running program, and the drag becomes its main picture;
# starts while the picker is open start nothing new; and `--capture` with none
# running starts the program with the capture, its main window shown after
# the picker.
set -euo pipefail

E2E_XVFB_OPTIONS=--tray
E2E_BUS=1
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e.sh"

# The docked icons of the program in trayer's panel.
docked_icons() {
  local panel
  panel=$(xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ {print $1; exit}')
  [[ -n "$panel" ]] && xwininfo -tree -id "$panel" | grep -c '("pintravo" "[Pp]intravo")' || echo 0
}
one_icon_docked() { [[ $(docked_icons) -eq 1 ]]; }
main_windows() { visible_named "$PINTRAVO_TITLE" | wc -l; }
hidden_to_tray() { ! visible_named "$PINTRAVO_TITLE"; }
active_main() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$main" ]]; }
# another_start [ARGS...]: a second start, which is to end by itself with status 0.
another_start() {
  local status=0
  timeout 10 "$PINTRAVO" "$@" >"$work/second.log" 2>&1 || status=$?
  [[ $status == 0 ]] || fail "the start with '$*' ended with status $status: $(cat "$work/second.log")"
}
to_the_tray() {
  xdotool windowminimize "$main"
  wait_until 10 hidden_to_tray || fail "minimising did not hide the window to the tray"
}

show_background 700 # trayer's panel at the bottom
start_program
wait_until 10 one_icon_docked || fail "the tray icon did not dock"

# A second start: the window comes back out of the tray, active; one icon,
# one program.
to_the_tray
another_start
wait_until 10 visible_named "$PINTRAVO_TITLE" || fail "a second start did not bring the window back"
wait_until 10 active_main || fail "the window brought back is not active"
[[ $(main_windows) == 1 ]] || fail "$(main_windows) main windows after a second start"
[[ $(docked_icons) == 1 ]] || fail "$(docked_icons) tray icons after a second start"
kill -0 "$program" || fail "the first program ended"

# `--capture` from the tray, with starts while the picker is open, which
# start nothing new.
to_the_tray
another_start --capture
wait_until 10 visible_named "捕捉屏幕画面" || fail "--capture did not open the picker"
another_start --capture
another_start
sleep 0.5 # a second picker or the main window would show by now
[[ $(visible_named "捕捉屏幕画面" | wc -l) == 1 ]] || fail "a start while the picker was open opened another"
hidden_to_tray || fail "a start while the picker was open brought the main window back under it"
pick_region 500 400 200 150
shot "$work/main.png"
check same "$work/main.png" $ix $iy "$work/background.png" 200 150 300 250 ||
  fail "the main window does not show the region dragged after --capture"
[[ $(docked_icons) == 1 ]] || fail "$(docked_icons) tray icons after --capture"
# Out of the tray for good: the next minimise hides it there again.
to_the_tray
another_start
wait_until 10 visible_named "$PINTRAVO_TITLE" || fail "the window did not come back"
exit_program

# `--capture` with none running: the program starts with the capture, and
# its main window shows after the picker, with the region.
"$PINTRAVO" --capture 2>"$work/first.log" &
program=$!
wait_until 10 visible_named "捕捉屏幕画面" || fail "--capture with none running did not open the picker"
[[ $(main_windows) == 0 ]] || fail "the main window showed before the picker"
sleep 0.5
pick_region 300 200 450 330
shot "$work/main.png"
check same "$work/main.png" $ix $iy "$work/background.png" 300 200 150 130 ||
  fail "the first start's main window does not show the dragged region"
exit_program
echo "$name: passed"
