#!/bin/bash
# One line of `bench/memory.sh peak`: the real program's resident memory idle,
# with the picker open on the frozen screen and at its peak (VmHWM) over one
# capture, on a screen of PEAK_SIZE (16384x8192) under `x11` (Xvfb, the
# MIT-SHM grab) or `sway` (a headless sway, the screen copy). Fails when the
# peak stands more than MAX_SCREENS (3) screens' worth above the idle program.
# Needs PINTRAVO and MAKER_VALUES (bench/memory.sh sets them).
set -euo pipefail
where=$1
shift
size=${PEAK_SIZE:-16384x8192}
width=${size%x*} height=${size#*x}
screen_bytes=$((width * height * 4))
max_screens=${MAX_SCREENS:-3}
name="memory.sh peak $where"
if [[ "$where" == x11 ]]; then
  E2E_SCREEN=${size}x24
  export XVFB_START_SECONDS=120 # a huge screen takes a while to start
  source "${TESTS_DIR:=$PWD/tests}/support/e2e.sh" "$where"
  picker_shown() { visible_named "捕捉屏幕画面"; }
  main_shown() { visible_named "$PINTRAVO_TITLE"; }
  windows_now() { xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' ' '; }
  start_program
  press_capture() { click_button 1; }
  drag() { xdotool mousemove 100 120 mousedown 1 mousemove 200 170 mousemove 300 220 mouseup 1; }
else
  E2E_OUTPUT=$size
  source "${TESTS_DIR:=$PWD/tests}/support/e2e-wayland.sh" "$where"
  main_shown() { main_window_shown; }
  windows_now() { swaymsg -t get_tree | jq -r '.. | objects | select(has("pid")) | .name' | tr '\n' ' '; }
  start_program
  press_capture() { click_button 1; }
  drag() { input drag 100 120 300 220; }
fi

kb() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$program/status"; }
mb() { awk -v kb="$1" 'BEGIN { printf "%.0f", kb / 1024 }'; }
sleep 1
idle=$(kb VmRSS)
press_capture
wait_until 180 picker_shown || fail "the picker did not show (windows: $(windows_now))"
sleep 2 # drawn, and what it holds settled
open=$(kb VmRSS)
for attempt in 1 2 3; do
  drag
  wait_until 10 picker_gone && break
  [[ $attempt == 3 ]] && fail "the picker did not take the drag"
done
wait_until 30 main_shown || fail "the main window did not come back"
sleep 1
peak=$(kb VmHWM)
screens=$(awk -v p="$peak" -v i="$idle" -v s="$screen_bytes" 'BEGIN { printf "%.2f", (p - i) * 1024 / s }')
echo "| $where | $size | $(mb "$idle") | $(mb "$open") | $(mb "$peak") | $screens |"
awk -v s="$screens" -v m="$max_screens" 'BEGIN { exit !(s <= m) }' ||
  fail "the peak stood $screens screens above the idle program (at most $max_screens)"
