#!/bin/bash
# An unknown PINTRAVO_SCREEN_SOURCE stops the program at start with a message
# naming the values it takes: on standard error always, and in the error box
# where the display shows windows (started from a menu, nobody reads standard
# error). On Qt's offscreen platform no box waits for an answer nobody can
# give: the program ends at once.
#
# Run by ctest with PINTRAVO set.
set -euo pipefail
source "$(dirname "$0")/../support/e2e.sh"
expected="PINTRAVO_SCREEN_SOURCE 的值“grim”无法识别，应为 x11、screencopy、portal 或 screencast"

status=0
message=$(PINTRAVO_SCREEN_SOURCE=grim QT_QPA_PLATFORM=offscreen timeout 10 "$PINTRAVO" 2>&1 >/dev/null) || status=$?
[[ $status == 1 ]] || fail "offscreen: the program ended with status $status, expected 1"
grep -qF "$expected" <<<"$message" || fail "offscreen: unexpected report: $message"

main=none # no main window: every window with the title is the box
PINTRAVO_SCREEN_SOURCE=grim "$PINTRAVO" 2>"$work/stderr" &
program=$!
wait_until 10 message_box || fail "no error box (standard error: $(cat "$work/stderr"))"
grep -qF "$expected" "$work/stderr" || fail "unexpected report on standard error: $(cat "$work/stderr")"
box=$(message_box | head -1)
shot "$work/box.png"
[[ -n "${E2E_SHOTS:-}" ]] && cp "$work/box.png" "$E2E_SHOTS/unknown_screen_source.png"
program_ended && fail "the program did not wait for the box to be answered"
xdotool windowactivate --sync "$box" key Return
wait_until 10 program_ended || fail "the program did not end once the box was answered"
status=0
wait "$program" || status=$?
program=
[[ $status == 1 ]] || fail "the program ended with status $status, expected 1"
echo "$name: passed"
