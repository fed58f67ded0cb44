#!/bin/bash
# The real program, built with AddressSanitizer and LeakSanitizer, through one
# session: capture a region, crop it, save it as JPEG through the save dialog,
# copy it to the clipboard, exit. Passes when each step did its work and the
# sanitizers reported nothing (leaks of the system libraries listed in
# tests/support/lsan-suppressions.txt aside). Registered in the sanitizer
# build only.
#
# Needs PINTRAVO (the program) and PYTHON (with Pillow), which CTest sets with
# the rest; run by hand with them set.
set -euo pipefail

name=sanitized_session
source "${TESTS_DIR:=$(cd "$(dirname "$0")/../.." && pwd)}/support/e2e.sh"

[[ $(ldd "$PINTRAVO") == *libasan* ]] || fail "$PINTRAVO is not built with AddressSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$TESTS_DIR/support/lsan-suppressions.txt
export UBSAN_OPTIONS=print_stacktrace=1

show_background
PROGRAM_LOG="$work/program.log" SETTLE_SECONDS=1 start_program

capture 100 100 500 400
# Crop: a drag on the main picture from its point (30, 20) to (230, 170).
xdotool mousemove $((ix + 30)) $((iy + 20)) mousedown 1 mousemove $((ix + 130)) $((iy + 95)) \
  mousemove $((ix + 230)) $((iy + 170)) mouseup 1
xdotool mousemove 5 5
sleep 0.5

# Save: the name typed over the dialog's own (plain ASCII, which xdotool types reliably).
click_button 2
wait_until 10 bash -c "[[ \$(xdotool getactivewindow) != $main ]]" || fail "the save dialog did not open"
sleep 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 5 "$work/shot.jpg"
xdotool key Return
wait_until 10 test -s "$work/shot.jpg" || fail "the JPEG file was not written"
wait_until 10 bash -c "[[ \$(xdotool getactivewindow) == $main ]]" || fail "the save dialog did not close"
"$PYTHON" -c 'import sys; from PIL import Image; sys.exit(Image.open(sys.argv[1]).size != (200, 150))' \
  "$work/shot.jpg" || fail "the saved file is not the 200 x 150 cropped picture"

click_button 3
answer_box
xclip -selection clipboard -t image/png -o >"$work/clip.png"
check exact "$work/clip.png" 0 0 "$work/background.png" 130 120 200 150 \
  || fail "the clipboard does not hold the cropped picture"

# Exit; the leak check runs as the program ends.
click_button 5
wait_until 30 program_ended || fail "the program did not end within 30 s of the exit button"
status=0
wait "$program" || status=$?
program=
if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$work/program.log"; then
  cat "$work/program.log" >&2
  fail "the sanitizers reported a fault"
fi
[[ $status == 0 ]] || { cat "$work/program.log" >&2; fail "the program ended with status $status"; }
echo "$name: passed; the sanitizers reported nothing"
