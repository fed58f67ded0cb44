#!/bin/bash
# One display's part of bench/capture.sh, run inside tests/support/with-xvfb.sh
# (x11) or tests/support/with-sway.sh (wayland: with --vnc; grab: with
# --portal; screencast: with --pipewire):
#
#   on_display.sh x11|wayland|grab|screencast PHOTO OUT_DIR
#
# Shows PHOTO as the desktop (the root window; swaybg under sway). grab runs
# the Wayland grab benchmarks into OUT_DIR/grab.json, screencast the screen
# cast with the tests' stand-in portal into OUT_DIR/screencast.json; x11 and wayland start the
# program STARTS times and have capture_latency make CAPTURES captures each
# time, one JSON line per start in OUT_DIR/latency.jsonl (each start's first
# capture is the program's first), then CAPTURES more started by
# `pintravo --capture` (a second process handing the request over on the
# session bus this script runs on), one line per start in OUT_DIR/request.jsonl. The grab has a sway of its own: with
# wayvnc copying the screen beside it, sway 1.7 sometimes never answers grim.
set -euo pipefail
mode=$1 photo=$2 out=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$root/build-bench
MAKER_VALUES=$bin/resources/maker-values.sh
source "$root/tests/support/script.sh" # wait_until; PINTRAVO_TITLE
[[ $mode == grab ]] || on_own_bus -- "$@" # for the starts that hand a capture over
program=${PINTRAVO:-$bin/app/pintravo} # another build of the program, to compare
starts=${STARTS:-3}
captures=${CAPTURES:-20}

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

if [[ $mode == x11 ]]; then
  display -window root "$photo" 2>/dev/null || true # ImageMagick says 1 even when it worked
  main_shows() { xdotool search --onlyvisible --name "^$PINTRAVO_TITLE\$"; }
else
  swaybg -i "$photo" -m center >/dev/null 2>&1 &
  pids+=($!)
  # Once wayvnc adds a pointer, a headless sway draws its cursor into the
  # output: a few hundred pixels may differ.
  shows_photo() {
    grim -t ppm "$out/shown.ppm" && /usr/bin/python3 -c "import sys; from PIL import Image, ImageChops
d = ImageChops.difference(Image.open(sys.argv[1]).convert('RGB'), Image.open(sys.argv[2]).convert('RGB')).convert('L')
sys.exit(d.histogram()[0] < d.width * d.height - 2000)" "$out/shown.ppm" "$photo"
  }
  wait_until 10 shows_photo || { echo "on_display: swaybg did not show the photo" >&2; exit 1; }
  rm -f "$out/shown.ppm"
  if [[ $mode == grab || $mode == screencast ]]; then
    filter='WaylandGrab_(Screencopy|Portal|Screencast)/'
    [[ $mode == screencast ]] && filter=WaylandGrab_ScreencastStandIn
    "$bin/bench/pintravo_bench" --benchmark_filter="$filter" --benchmark_repetitions=5 \
      --benchmark_report_aggregates_only=true --benchmark_format=json --benchmark_out="$out/$mode.json" \
      --benchmark_out_format=json >/dev/null
    exit 0
  fi
  export QT_QPA_PLATFORM=wayland
  main_shows() { swaymsg -t get_tree | grep -qF "\"name\": \"$PINTRAVO_TITLE\""; }
fi

: >"$out/latency.jsonl"
: >"$out/request.jsonl"
for ((start = 0; start < starts; ++start)); do
  "$program" 2>>"$out/program.log" &
  running=$!
  pids+=($running)
  wait_until 10 main_shows || { echo "on_display: the main window did not appear" >&2; exit 1; }
  # A capture that fails (a picker that never shows the frozen screen) is
  # reported in the table, and ends this display's part.
  if ! "$bin/bench/capture_latency" "--$mode" --desktop "$photo" --title "$PINTRAVO_TITLE" \
    --captures "$captures" --warmup 0 >>"$out/latency.jsonl" 2>"$out/failure.txt"; then
    /usr/bin/python3 -c 'import json, sys; print(json.dumps({"error": sys.stdin.read().strip()}))' \
      <"$out/failure.txt" >>"$out/latency.jsonl"
    break
  fi
  if ! "$bin/bench/capture_latency" "--$mode" --desktop "$photo" --title "$PINTRAVO_TITLE" \
    --captures "$captures" --warmup 2 --command "$program" >>"$out/request.jsonl" 2>"$out/failure.txt"; then
    /usr/bin/python3 -c 'import json, sys; print(json.dumps({"error": sys.stdin.read().strip()}))' \
      <"$out/failure.txt" >>"$out/request.jsonl"
    break
  fi
  kill "$running"
  wait "$running" 2>/dev/null || true
done
