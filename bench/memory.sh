#!/bin/bash
# The real program's memory over many captures: its resident memory idle after
# start, after one capture and after N captures in a row, each driven with
# xdotool (the capture button, a drag over the frozen screen) on an Xvfb of its
# own with openbox and a generated photo on the root window. Fails when the
# resident memory grows between the first capture and the last by more than
# GROWTH_MB, or when more than two blocks of shared memory of a screen's size
# (grabs, full-screen window surfaces) are mapped.
#
#   bench/memory.sh                    release build (build-bench/), 3840x2160, 200 captures
#   PINTRAVO=PROGRAM SIZE=1024x768 CAPTURES=30 bench/memory.sh     another program, size, count
#
# `bench/memory.sh peak` measures instead the peak resident memory of one
# capture on a huge screen (PEAK_SIZE, 16384x8192): on Xvfb and under a
# headless sway (the screen copy), the picker open and after it closed, in
# screens' worth above the idle program; it fails when the peak passes
# MAX_SCREENS (3). It needs several GB of memory: run it once, not in a loop.
set -euo pipefail
cd "$(dirname "$0")/.."

size=${SIZE:-3840x2160}
captures=${CAPTURES:-200}
growth_mb=${GROWTH_MB:-4}

if [[ -z "${PINTRAVO:-}" ]]; then
  scripts/install-deps.sh test
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPINTRAVO_BENCH=ON >/dev/null
  cmake --build build-bench -j "$(nproc)" --target pintravo >/dev/null
  export PINTRAVO=$PWD/build-bench/app/pintravo MAKER_VALUES=$PWD/build-bench/resources/maker-values.sh
fi
export SIZE=$size CAPTURES=$captures GROWTH_MB=$growth_mb

if [[ "${1:-}" == peak ]]; then
  echo "| where | screen | idle MB | picker open MB | VmHWM MB | peak above idle, screens |"
  echo "|---|---|---|---|---|---|"
  status=0
  bench/memory-peak.sh x11 || status=1
  bench/memory-peak.sh sway || status=1
  exit $status
fi
E2E_SCREEN=${size}x24
name=memory.sh
source "${TESTS_DIR:=$PWD/tests}/support/e2e.sh"
POLL_SECONDS=0.02 # a capture in a row waits for three things: not a tenth of a second each

width=${size%x*} height=${size#*x}
screen_bytes=$((width * height * 4))

/usr/bin/python3 bench/photo.py "$work/photo.png" "$width" "$height"
display -window root "$work/photo.png" >/dev/null 2>&1 || true # says 1 even when it worked

PROGRAM_LOG="$work/pintravo.log" start_program
main_back() { visible_named "$PINTRAVO_TITLE" | grep -qx "$main"; }

# capture_in_a_row: the capture button, then a drag from (100, 120) to (300, 220),
# tried again while the picker has not taken the pointer yet.
capture_in_a_row() {
  xdotool mousemove --window "$main" 56 32 click 1
  wait_until 10 visible_named "捕捉屏幕画面" || fail "the picker did not show"
  for attempt in 1 2 3; do
    sleep 0.1 # the picker takes the pointer once it is up
    xdotool mousemove 100 120 mousedown 1 mousemove 200 170 mousemove 300 220 mouseup 1
    wait_until 3 picker_gone && break
    [[ $attempt == 3 ]] && fail "the picker did not take the drag"
  done
  wait_until 10 main_back || fail "the main window did not come back"
}

# memory LABEL: one line of the table; sets RSS_KB and SCREEN_SIZED (shared
# mappings of a screen's size or more) for the checks.
memory() {
  local line
  line=$(/usr/bin/python3 - "$program" "$screen_bytes" "$1" <<'PY'
import sys
pid, screen, label = sys.argv[1], int(sys.argv[2]), sys.argv[3]
status = dict(line.split(":", 1) for line in open(f"/proc/{pid}/status") if ":" in line)
kb = lambda key: int(status[key].split()[0])
# Shared pixel memory mapped: System V segments (grabs, window surfaces) and memfd files.
shared = []
for line in open(f"/proc/{pid}/maps"):
    if "SYSV" in line or "/memfd:" in line:
        low, high = (int(v, 16) for v in line.split()[0].split("-"))
        shared.append(high - low)
mb = lambda v: f"{v / 1024:.1f}"
print(f"{kb('VmRSS')} {sum(1 for b in shared if b >= screen)} | {label} | {mb(kb('VmRSS'))} | {mb(kb('RssAnon'))} | "
      f"{mb(kb('RssShmem'))} | {mb(kb('VmHWM'))} | {len(shared)} mappings, {sum(shared) / 1048576:.1f} MB "
      f"= {sum(shared) / screen:.2f} screens, {sum(1 for b in shared if b >= screen)} of a screen's size |")
PY
)
  read -r RSS_KB SCREEN_SIZED _ <<<"$line"
  echo "${line#* * }"
}

echo "Pintravo on a ${size}x24 screen (one screen = $((screen_bytes / 1048576)) MB at 32 bits a pixel), $(date +%F):"
echo
echo "| when | VmRSS MB | RssAnon MB | RssShmem MB | VmHWM MB | shared pixel memory mapped |"
echo "|---|---|---|---|---|---|"
sleep 1
memory "idle after start"
capture_in_a_row
sleep 0.5
memory "after 1 capture"
first_kb=$RSS_KB
start=$(date +%s.%N)
for ((i = 2; i <= captures; i++)); do capture_in_a_row; done
seconds=$(/usr/bin/python3 -c "print(round($(date +%s.%N) - $start))")
sleep 0.5
memory "after $captures captures"
last_kb=$RSS_KB
echo
growth_kb=$((last_kb - first_kb))
echo "Growth from capture 1 to capture $captures: $growth_kb KB (limit $growth_mb MB);" \
  "the $((captures - 1)) captures after the first took $seconds s."
kill -0 "$program" 2>/dev/null || fail "the program ended during the captures"
((growth_kb <= growth_mb * 1024)) || fail "resident memory grew by $growth_kb KB over $captures captures"
((SCREEN_SIZED <= 2)) || fail "$SCREEN_SIZED screen-sized blocks of shared memory are mapped"
echo "memory.sh: passed"
