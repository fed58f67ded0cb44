#!/bin/bash
# The screen grab on KDE Plasma: builds in release mode into build-bench/ and,
# in a headless KWin at 1920x1080 and at 3840x2160 with the same generated
# photo as the wallpaper, measures the program's grab through KWin's
# ScreenShot2 beside KWin's bare route (one raw call, the pixels read into a
# buffer): bench/kde_grab_bench.cpp. The goal: the grab within 1.2 x the bare
# route. Then the release of "抓取屏幕" to the picker, for the program's
# first capture and four later ones (kde_latency.py). Prints one line a size:
# the grab's median, the bare route's, their ratio, and the release to the
# picker, first and later (median).
#
#   bench/desktop/kde.sh        SIZES="1920x1080 3840x2160" by default
set -euo pipefail
cd "$(dirname "$0")/../.."

sizes=${SIZES:-1920x1080 3840x2160}
out=build-bench/kde
scripts/install-deps.sh test
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DPINTRAVO_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target pintravo_bench pintravo kde_input >/dev/null
source build-bench/resources/maker-values.sh
program=$PWD/build-bench/app/pintravo
export KDE_INPUT=$PWD/build-bench/tests/support/kde_input
rm -rf "$out"
mkdir -p "$out"
chmod 755 "$out"
bench=$PWD/build-bench/bench/pintravo_bench

for size in $sizes; do
  photo=$PWD/$out/photo-$size.png
  /usr/bin/python3 bench/photo.py "$photo" "${size%x*}" "${size#*x}"
  chmod 644 "$photo"
  echo "Measuring in KDE Plasma at $size..." >&2
  # KWin gives its screenshots to the benchmark as its menu entry allows.
  tests/support/with-kde.sh --output "$size" --app "$bench:org.kde.KWin.ScreenShot2" -- bash -c '
    swaybg -i "$1" -m center >/dev/null 2>&1 &
    sleep 2 # the wallpaper drawn once; nothing is measured before it
    "$2" --benchmark_filter=KdeGrab --benchmark_format=json --benchmark_out="$KDE_SESSION_WORK/grab.json" >&2
    cat "$KDE_SESSION_WORK/grab.json"; kill %1' _ "$photo" "$bench" >"$out/grab-$size.json"
  tests/support/with-kde.sh --output "$size" --entry "build-bench/resources/$PINTRAVO_APP_ID.desktop" "$program" -- \
    /usr/bin/python3 "$PWD/bench/desktop/kde_latency.py" "$program" "$PINTRAVO_TITLE" 5 >"$out/latency-$size.json"
done
/usr/bin/python3 - "$out" $sizes <<'PY'
import json, sys
out, sizes = sys.argv[1], sys.argv[2:]
import statistics
print(f"{'size':>10}  {'grab ms':>8}  {'KWin bare ms':>12}  {'ratio':>6}  goal <= 1.2  {'picker first ms':>15}  {'later ms':>8}")
for size in sizes:
    runs = [b for b in json.load(open(f"{out}/grab-{size}.json"))["benchmarks"] if b["name"].startswith("KdeGrab")]
    if not runs or "error_message" in runs[0]:
        print(f"{size:>10}  failed: {runs[0].get('error_message') if runs else 'no result'}")
        continue
    grab, bare = runs[0]["real_time"], runs[0]["bare_ms"]
    try:
        picker = json.load(open(f"{out}/latency-{size}.json"))["picker_s"]
        first, later = f"{picker[0] * 1000:15.0f}", f"{statistics.median(picker[1:]) * 1000:8.0f}"
    except (OSError, ValueError, KeyError, IndexError):
        first, later = f"{'failed':>15}", ""
    print(f"{size:>10}  {grab:8.1f}  {bare:12.1f}  {grab / bare:6.2f}  {'met' if grab <= 1.2 * bare else 'MISSED':>11}  {first}  {later}")
PY
