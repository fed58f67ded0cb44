#!/bin/bash
# Without a session bus (a bare X server) every start is a program of its
# own, as before there was a hand-over: a second start makes a second main
# window, and `pintravo --capture` captures in a program of its own while
# another runs.
set -euo pipefail

source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e.sh"
[[ "$DBUS_SESSION_BUS_ADDRESS" == disabled: ]] || fail "the script reaches a session bus: $DBUS_SESSION_BUS_ADDRESS"

main_windows() { visible_named "$PINTRAVO_TITLE" | wc -l; }
main_windows_are() { [[ $(main_windows) -eq $1 ]]; }

show_background
start_program
first=$program first_main=$main
"$PINTRAVO" 2>"$work/second.log" &
second=$!
wait_until 10 main_windows_are 2 || fail "a second start without a bus showed no window of its own"
kill -0 "$first" && kill -0 "$second" || fail "the two starts are not two programs"
kill "$second"

# The first program out of the way (minimised into the tray), and a capture
# in a program of its own.
xdotool windowminimize "$first_main"
wait_until 10 main_windows_are 0 || fail "the first program's window did not go"
"$PINTRAVO" --capture 2>"$work/third.log" &
program=$!
pick_region 500 400 200 150
shot "$work/main.png"
check same "$work/main.png" $ix $iy "$work/background.png" 200 150 300 250 ||
  fail "the main window does not show the region dragged after --capture"
exit_program
kill -0 "$first" || fail "the first program ended with the other"
program=$first # ended by the script's cleanup
echo "$name: passed"
