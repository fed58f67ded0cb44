#!/bin/bash
# Where a clipboard manager runs (xfce4-clipman, which takes the clipboard's
# contents over from a program that ends), the copied picture outlives the
# program: another program still pastes it after Pintravo has ended.
#
# Needs PINTRAVO (the program) and PYTHON (with Pillow), which CTest sets with
# the rest; run by hand with them set.
set -euo pipefail

source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e.sh"

# Its settings and history stay in the work folder.
XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" \
  xfce4-clipman >"$work/clipman.log" 2>&1 &
manager=$!
trap 'kill $manager 2>/dev/null; cleanup' EXIT

show_background
start_program
capture 40 30 240 130
click_button 3
answer_box

kill -0 $manager 2>/dev/null || fail "xfce4-clipman is not running: $(cat "$work/clipman.log")"
# Qt hands the clipboard to the manager as the program ends; with
# xfce4-clipman that takes Qt's full 5-second wait for the manager's answer.
exit_program 15
xclip -selection clipboard -t image/png -o >"$work/after.png" 2>"$work/xclip.log" \
  || fail "nothing on the clipboard after the program ended: $(cat "$work/xclip.log")"
check exact "$work/after.png" 0 0 "$work/background.png" 40 30 200 100 \
  || fail "the clipboard does not hold the copied picture after the program ended"
! keeper_runs || fail "a keeper of the program's own serves the picture, though the manager took it over"
echo "$name: passed"
