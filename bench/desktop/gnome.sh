#!/bin/bash
# The capture under GNOME, at 1920x1080 and 3840x2160 with the same generated
# photo as the desktop (bench/photo.py), each in a headless GNOME session of
# its own (tests/support/with-gnome.sh, the portal's permission given ahead):
#   - the program's grab (PortalScreen::grabPrimaryMonitor, the
#     WaylandGrab_Portal benchmark of bench/wayland_grab_bench.cpp) against
#     GNOME Shell's own screenshot call, org.gnome.Shell.Screenshot, made from
#     org.gnome.Screenshot, a name the Shell lets call it (gnome_grab.py);
#   - the real program: from the release of "抓取屏幕" to the picker on the
#     screen, for the first capture of each start and the later ones
#     (gnome_latency.py).
# Results go to build-bench/desktop/gnome/SIZE/; the table is printed.
#
#   bench/desktop/gnome.sh        SIZES="1920x1080 3840x2160" STARTS=2 CAPTURES=5 by default
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
sizes=${SIZES:-1920x1080 3840x2160}
out=$root/build-bench/desktop/gnome
export STARTS=${STARTS:-2} CAPTURES=${CAPTURES:-5}

scripts/install-deps.sh test
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPINTRAVO_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target pintravo pintravo_bench >/dev/null
rm -rf "$out"
for size in $sizes; do
  mkdir -p "$out/$size"
  chmod 777 "$out/$size" # written by the session's user
  /usr/bin/python3 bench/photo.py "$out/$size/photo.png" "${size%x*}" "${size#*x}"
  chmod 644 "$out/$size/photo.png"
  echo "Measuring under GNOME at $size..." >&2
  tests/support/with-gnome.sh --input --permission yes --output "$size" -- \
    bench/desktop/gnome_session.sh "$out/$size/photo.png" "$out/$size"
done
/usr/bin/python3 bench/desktop/gnome_table.py "$out" $sizes
