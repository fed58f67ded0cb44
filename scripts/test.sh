#!/bin/bash
# Installs what is missing, builds Pintravo twice (plain, and with the address
# and undefined-behaviour sanitizers) and runs every test. Each test that needs
# an X server starts its own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DPINTRAVO_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300) || {
  # A headless GNOME Shell or KWin on a small machine still loses an input
  # event now and then: only their entries get one more try.
  failed=$(cut -d: -f2 build/Testing/Temporary/LastTestsFailed.log)
  grep -qvE '^e2e_(gnome|kde)_' <<<"$failed" && exit 1
  echo "Trying again: $failed"
  (cd build && ctest --output-on-failure --timeout 300 --rerun-failed)
}

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPINTRAVO_SANITIZE=ON -DBUILD_TESTING=ON -DPINTRAVO_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" --timeout 300 -L sanitize)
echo "All tests passed."
