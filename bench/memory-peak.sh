#!/bin/bash
# One line of `bench/memory.sh peak`: the real program's resident memory idle,
# with the picker open on the frozen screen and at its peak (VmHWM) over two
# captures, on a screen of PEAK_SIZE (16384x8192) under `x11` (Xvfb, the
# MIT-SHM grab), `sway` (a headless sway, the screen copy) or `portal` (the
# same sway with the desktop portal's screenshot forced). The memory is told
# in screens' worth of pixels: the peak less what the program holds besides
# pixels (its resident memory less its pixel memory, bench/resident_at_peak.py,
# read as it starts), and the same idle. Fails when the peak holds more than
# MAX_SCREENS (3) screens' worth. The pixel memory held at the sampled peak
# goes to standard error, one mapping a line.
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
  if [[ "$where" == portal ]]; then
    # The desktop portal's screenshot (xdg-desktop-portal-wlr: grim's PNG in
    # a file) in place of the screen copy.
    E2E_SWAY_OPTIONS=--portal
    export PINTRAVO_SCREEN_SOURCE=portal
  fi
  source "${TESTS_DIR:=$PWD/tests}/support/e2e-wayland.sh" "$where"
  main_shown() { main_window_shown; }
  windows_now() { swaymsg -t get_tree | jq -r '.. | objects | select(has("pid")) | .name' | tr '\n' ' '; }
  start_program
  press_capture() { click_button 1; }
  drag() { input drag 100 120 300 220; }
fi
/usr/bin/python3 bench/resident_at_peak.py "$program" "$screen_bytes" >"$work/at-peak.txt" &
sampler=$!

kb() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$program/status"; }
mb() { awk -v kb="$1" 'BEGIN { printf "%.0f", kb / 1024 }'; }
sleep 1
idle=$(kb VmRSS)
# Two captures: from the second on, the previous capture's grab is still held
# as the capture starts.
for capture in 1 2; do
  press_capture
  wait_until 180 picker_shown || fail "the picker did not show (windows: $(windows_now))"
  sleep 2 # drawn, and what it holds settled
  [[ $capture == 1 ]] && open=$(kb VmRSS)
  for attempt in 1 2 3; do
    drag
    wait_until 10 picker_gone && break
    [[ $attempt == 3 ]] && fail "the picker did not take the drag"
  done
  wait_until 30 main_shown || fail "the main window did not come back"
  sleep 1
done
peak=$(kb VmHWM)
kill "$sampler"
wait "$sampler" || true
read -r start_kb start_pixels_kb _ <"$work/at-peak.txt" || fail "no sample of the program's memory"
sed -n "2,\$ s/^/$where at the sampled peak: /p" "$work/at-peak.txt" >&2
base=$((start_kb - start_pixels_kb)) # what the program holds besides pixels
screens() { awk -v kb="$1" -v b="$base" -v s="$screen_bytes" 'BEGIN { printf "%.2f", (kb - b) * 1024 / s }'; }
held=$(screens "$peak")
echo "| $where | $size | $(mb "$idle") | $(mb "$open") | $(mb "$peak") | $(screens "$idle") | $held |"
awk -v s="$held" -v m="$max_screens" 'BEGIN { exit !(s <= m) }' ||
  fail "the program held $held screens' worth of pixels at its peak (at most $max_screens)"
