#!/bin/bash
# The capture's speed on X and on Wayland, in one run: builds in release mode
# into build-bench/, and at 1920x1080 and 3840x2160, with the same generated
# photo as the desktop,
#   - under a headless sway (with the desktop portal and wayvnc's pointer):
#     the screen copy as the program makes it, against a bare copy of the
#     protocol alone and grim as a whole process, the screenshot portal's round
#     trip, and one frame of the screen cast against a bare PipeWire read of
#     one frame (bench/wayland_grab_bench.cpp);
#   - on Xvfb with openbox, and under that sway: the real program driven as a
#     user drives it, from the click on "抓取屏幕" to the picker's first frame
#     on the screen and from the release to the main window's first frame
#     with the new picture (bench/latency/), over repeated captures;
# and prints one table with the goals (bench/capture.py).
#
#   bench/capture.sh        SIZES="1920x1080 3840x2160" STARTS=3 CAPTURES=20 by default
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=${SIZES:-1920x1080 3840x2160}
out=build-bench/capture # what each run measured stays there
export STARTS=${STARTS:-3} CAPTURES=${CAPTURES:-20}

scripts/install-deps.sh test
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPINTRAVO_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target pintravo pintravo_bench capture_latency >/dev/null
rm -rf "$out"

for size in $sizes; do
  mkdir -p "$out/$size/x11" "$out/$size/wayland"
  photo=$PWD/$out/$size/photo.png
  /usr/bin/python3 bench/photo.py "$photo" "${size%x*}" "${size#*x}"
  echo "Measuring on X at $size..." >&2
  tests/support/with-xvfb.sh --wm --screen "${size}x24" -- bench/latency/on_display.sh x11 "$photo" "$out/$size/x11"
  echo "Measuring under sway at $size..." >&2
  tests/support/with-sway.sh --portal --output "$size" -- bench/latency/on_display.sh grab "$photo" "$out/$size/wayland"
  tests/support/with-sway.sh --pipewire --output "$size" -- bench/latency/on_display.sh screencast "$photo" "$out/$size/wayland"
  tests/support/with-sway.sh --vnc --output "$size" -- bench/latency/on_display.sh wayland "$photo" "$out/$size/wayland"
done
/usr/bin/python3 bench/capture.py "$out" $sizes
