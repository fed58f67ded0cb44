#!/bin/bash
# The real program, built with AddressSanitizer and LeakSanitizer, through one
# session: capture a region, crop it, save it as JPEG through the save dialog,
# copy it to the clipboard, exit. Passes when each step did its work and the
# sanitizers reported nothing (leaks of the system libraries listed in
# tests/support/lsan-suppressions.txt aside). Registered in the sanitizer
# build only.
#
# Needs PINTRAVO (the program), WITH_XVFB, PYTHON (with Pillow) and TESTS_DIR,
# which CTest sets; run by hand with them set.
set -euo pipefail

if [[ -z "${PINTRAVO_E2E_INSIDE:-}" ]]; then
  exec "$WITH_XVFB" --wm --screen 1024x768x24 -- env PINTRAVO_E2E_INSIDE=1 "$0" "$@"
fi
name=sanitized_session
source "$TESTS_DIR/support/e2e.sh"

ldd "$PINTRAVO" | grep -q libasan || fail "$PINTRAVO is not built with AddressSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$TESTS_DIR/support/lsan-suppressions.txt
export UBSAN_OPTIONS=print_stacktrace=1

show_background
"$PINTRAVO" 2>"$work/program.log" &
program=$!
until_true "the main window did not appear" visible_named "Pintravo V2.0"
main=$(visible_named "Pintravo V2.0" | head -1)
sleep 1
read -r wx wy < <(client_origin "$main")

capture 100 100 500 400
# Crop: a drag on the main picture from its point (30, 20) to (230, 170).
xdotool mousemove $((ix + 30)) $((iy + 20)) mousedown 1 mousemove $((ix + 130)) $((iy + 95)) \
  mousemove $((ix + 230)) $((iy + 170)) mouseup 1
xdotool mousemove 5 5
sleep 0.5

# Save: the name typed over the dialog's own (plain ASCII, which xdotool types reliably).
click_button 2
until_true "the save dialog did not open" bash -c "[[ \$(xdotool getactivewindow) != $main ]]"
sleep 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 5 "$work/shot.jpg"
xdotool key Return
until_true "the JPEG file was not written" test -s "$work/shot.jpg"
until_true "the save dialog did not close" bash -c "[[ \$(xdotool getactivewindow) == $main ]]"
"$PYTHON" -c 'import sys; from PIL import Image; sys.exit(Image.open(sys.argv[1]).size != (200, 150))' \
  "$work/shot.jpg" || fail "the saved file is not the 200 x 150 cropped picture"

click_button 3
answer_box
xclip -selection clipboard -t image/png -o >"$work/clip.png"
check exact "$work/clip.png" 0 0 "$work/background.png" 130 120 200 150 \
  || fail "the clipboard does not hold the cropped picture"

# Exit; the leak check runs as the program ends.
click_button 5
for _ in $(seq 300); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "the program did not end within 30 s of the exit button"
status=0
wait "$program" || status=$?
program=
if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$work/program.log"; then
  cat "$work/program.log" >&2
  fail "the sanitizers reported a fault"
fi
[[ $status == 0 ]] || { cat "$work/program.log" >&2; fail "the program ended with status $status"; }
echo "$name: passed; the sanitizers reported nothing"
