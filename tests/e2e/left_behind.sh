#!/bin/bash
# What the program leaves in the temporary folder: its private settings
# folder goes when the program is asked to end by SIGTERM, SIGINT or SIGHUP
# (which end it with status 0, as the exit button does) and when its X server
# dies; a folder that a program no longer running left is removed at the
# next start, while a running program's, another user's and any other folder
# stay.
#
# Needs PINTRAVO, which CTest sets with the rest.
set -euo pipefail

source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e.sh"
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"

# settings_folder PID: the program's private folder, by its process id.
settings_folder() { compgen -G "$TMPDIR/*-$1-??????" | head -1; }
no_settings_folder() { [[ -z $(settings_folder "$1") ]]; }
has_settings_folder() { ! no_settings_folder "$1"; }

# What earlier runs left: a dead program's folder with something in it, a
# running process's, another user's dead one, and one of another pattern.
start_program
product=$(basename "$(settings_folder "$program")")
product=${product%-"$program"-??????}
[[ -n "$product" ]] || fail "no settings folder of the running program in $TMPDIR"
exit_program

sleep 600 &
live=$!
bash -c 'exit 0' &
dead=$!
wait "$dead"
mkdir -p "$TMPDIR/$product-$dead-Ab12Cd/QtProject" "$TMPDIR/$product-$live-Ef34Gh" "$TMPDIR/$product-$dead-Ij56Kl" \
  "$TMPDIR/$product-Mn78Op"
touch "$TMPDIR/$product-$dead-Ab12Cd/QtProject/settings.conf"
chown nobody "$TMPDIR/$product-$dead-Ij56Kl"

start_program
[[ ! -e "$TMPDIR/$product-$dead-Ab12Cd" ]] || fail "a dead program's folder is still there"
for kept in "$product-$live-Ef34Gh" "$product-$dead-Ij56Kl" "$product-Mn78Op"; do
  [[ -d "$TMPDIR/$kept" ]] || fail "$kept was removed"
done
kill "$live"
rm -rf "$TMPDIR"/*-Ef34Gh "$TMPDIR"/*-Ij56Kl "$TMPDIR"/*-Mn78Op

# Each signal ends the program the usual way. (A script's background job
# starts with SIGINT ignored, which the program then leaves ignored, as
# nohup expects of it: here it starts with the signal's default.)
kill "$program"
wait "$program" || true
program=
for signal in TERM INT HUP; do
  env --default-signal="$signal" "$PINTRAVO" 2>/dev/null &
  program=$!
  wait_until 10 visible_named "$PINTRAVO_TITLE" || fail "the main window did not appear"
  [[ -n $(settings_folder "$program") ]] || fail "no settings folder before SIG$signal"
  kill -s "$signal" "$program"
  wait_until 10 program_ended || fail "SIG$signal did not end the program"
  status=0
  wait "$program" || status=$?
  [[ $status == 0 ]] || fail "SIG$signal ended the program with status $status"
  no_settings_folder "$program" || fail "SIG$signal left $(settings_folder "$program")"
  program=
done

# Its X server gone, the program ends through exit() and still removes it.
Xvfb -displayfd 5 -screen 0 640x480x24 -noreset -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb=$!
wait_until 10 test -s "$work/display" || fail "the second X server did not start"
DISPLAY=":$(head -n1 "$work/display")" "$PINTRAVO" 2>/dev/null &
program=$!
wait_until 10 has_settings_folder "$program" || fail "no settings folder on the second X server"
kill "$xvfb"
wait_until 10 program_ended || fail "the program outlived its X server"
program=
[[ -z $(ls -A "$TMPDIR") ]] || fail "left after the X server died: $(ls -A "$TMPDIR")"

echo "$name: nothing left in the temporary folder"
