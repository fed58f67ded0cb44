#!/bin/bash
# Pintravo against other screenshot tools, in one run: builds in release mode
# into build-bench/, starts an Xvfb of its own (depth 24) at 1920x1080 and at
# 3840x2160 with the same generated photo on the root window, times full-screen
# shots to JPEG and BMP files as whole processes (Pintravo's grab and encoder
# in bench/pintravo_shot, scrot, maim, ImageMagick's import, flameshot, and
# cjpeg for the encode alone), with their output on a tmpfs and on the disk,
# runs the in-process benchmarks (grab, encode, BMP save, band move), and
# prints one table with the goals.
#
#   bench/compare.sh                 ROUNDS=15 SIZES="1920x1080 3840x2160" by default
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${ROUNDS:-15}
sizes=${SIZES:-1920x1080 3840x2160}
out=build-bench/compare # what each run measured stays there (SIZE.json, SIZE.log)

scripts/install-deps.sh bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPINTRAVO_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target pintravo_bench pintravo_shot measure_process >/dev/null
mkdir -p "$out"

files=()
for size in $sizes; do
  echo "Measuring on a ${size}x24 screen..." >&2
  tests/support/with-xvfb.sh --screen "${size}x24" -- /usr/bin/python3 bench/compare.py measure \
    --size "$size" --rounds "$rounds" --shot build-bench/bench/pintravo_shot \
    --bench build-bench/bench/pintravo_bench --measure build-bench/bench/measure_process \
    --disk-dir "$out" --log-dir "$out" --out "$out/$size.json"
  files+=("$out/$size.json")
done
/usr/bin/python3 bench/compare.py table "${files[@]}"
