#!/bin/bash
# One size's part of bench/desktop/gnome.sh, run inside tests/support/with-gnome.sh:
#   gnome_session.sh PHOTO OUT_DIR
set -euo pipefail
photo=$1 out=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${BENCH_BUILD:-$root/build-bench} # bench/desktop/gnome.sh builds it
export MAKER_VALUES=$bin/resources/maker-values.sh
source "$root/tests/support/script.sh" # wait_until, PINTRAVO_TITLE

gsettings set org.gnome.desktop.background picture-options zoom
gsettings set org.gnome.desktop.background picture-uri "file://$photo"
gsettings set org.gnome.desktop.background picture-uri-dark "file://$photo"
python3 "$root/tests/support/mutter_input.py" "$MUTTER_INPUT_SOCKET" move 5 5000 # out of the way, off the hot corner

QT_QPA_PLATFORM=wayland "$bin/bench/pintravo_bench" --benchmark_filter=WaylandGrab_Portal \
  --benchmark_format=json --benchmark_out="$out/grab.json" >/dev/null
# One frame of GNOME's screen cast (WaylandGrab_Screencast, with the bare
# PipeWire read and the time the session runs): its first grab asks, and
# GNOME's dialog is answered here as a user would.
shell_says() { python3 "$root/tests/support/gnome_shell.py" "$@"; }
input() { python3 "$root/tests/support/mutter_input.py" "$MUTTER_INPUT_SOCKET" "$@"; }
scale=1
source "$root/tests/support/gnome-screen-share.sh"
(wait_until 60 dialog_shown && share_monitor) &
answerer=$!
QT_QPA_PLATFORM=wayland "$bin/bench/pintravo_bench" --benchmark_filter=WaylandGrab_Screencast/ \
  --benchmark_format=json --benchmark_out="$out/screencast.json" >/dev/null
kill "$answerer" 2>/dev/null || true
wait "$answerer" 2>/dev/null || true
python3 "$root/bench/desktop/gnome_grab.py" 10 >"$out/shell.json"
# The program's own first capture asks through the same dialog: answered in
# one untimed start, so that the timed starts begin with the kept token.
(wait_until 60 dialog_shown && share_monitor) &
answerer=$!
QT_QPA_PLATFORM=wayland python3 "$root/bench/desktop/gnome_latency.py" "$bin/app/pintravo" "$PINTRAVO_TITLE" 1 >/dev/null
kill "$answerer" 2>/dev/null || true
wait "$answerer" 2>/dev/null || true
for ((start = 0; start < ${STARTS:-2}; ++start)); do
  QT_QPA_PLATFORM=wayland python3 "$root/bench/desktop/gnome_latency.py" "$bin/app/pintravo" "$PINTRAVO_TITLE" \
    "${CAPTURES:-5}" >>"$out/latency.jsonl"
done
