#!/bin/bash
# The capture under GNOME, at 1920x1080 and 3840x2160 with the same generated
# photo as the desktop (bench/photo.py), each in a headless GNOME session of
# its own (tests/support/with-gnome.sh, the portal's permission given ahead):
#   - the program's grab through one frame of the screen cast, its source on
#     GNOME (WaylandGrab_Screencast of bench/wayland_grab_bench.cpp, GNOME's
#     dialog answered once), against a bare PipeWire read of one frame and
#     the screenshot portal (PortalScreen, WaylandGrab_Portal), and GNOME
#     Shell's own screenshot call, org.gnome.Shell.Screenshot, made from
#     org.gnome.Screenshot, a name the Shell lets call it (gnome_grab.py);
#   - the real program: from the release of "抓取屏幕" to the picker on the
#     screen, for the first capture of each start and the later ones
#     (gnome_latency.py), once an untimed start has answered the dialog.
#     Goals: the cast's grab within 1.3 x the bare read; later captures within
#     1.5 x the program's time on X at the same size.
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
