#!/bin/bash
# Where a clipboard manager runs (xfce4-clipman, which takes the clipboard's
# contents over from a program that ends), the copied picture outlives the
# program: another program still pastes it after Pintravo has ended.
#
# Needs PINTRAVO (the program), WITH_XVFB, PYTHON (with Pillow) and TESTS_DIR,
# which CTest sets; run by hand with them set.
set -euo pipefail

if [[ -z "${PINTRAVO_E2E_INSIDE:-}" ]]; then
  exec "$WITH_XVFB" --wm --screen 1024x768x24 -- env PINTRAVO_E2E_INSIDE=1 "$0" "$@"
fi
name=clipboard_manager
source "$TESTS_DIR/support/e2e.sh"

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
echo "$name: passed"
