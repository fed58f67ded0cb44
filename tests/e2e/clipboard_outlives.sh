#!/bin/bash
# Where no clipboard manager runs (a bare window manager), the copied picture
# outlives the program all the same: the program ends at once, a keeper of its
# own serves the same picture in the same formats, and ends when another
# program takes the clipboard.
#
# Needs PINTRAVO (the program) and PYTHON (with Pillow), which CTest sets with
# the rest; run by hand with them set.
set -euo pipefail

source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e.sh"

keeper_gone() { ! keeper_runs; }
pasted_png() { xclip -selection clipboard -t image/png -o >"$work/after.png" 2>/dev/null && [[ -s "$work/after.png" ]]; }

show_background
start_program
capture 40 30 240 130
click_button 3
answer_box

exit_program 3 # not held up by the clipboard
wait_until 10 pasted_png || fail "nothing to paste after the program ended"
check exact "$work/after.png" 0 0 "$work/background.png" 40 30 200 100 \
  || fail "the clipboard does not hold the copied picture after the program ended"
targets=$(xclip -selection clipboard -t TARGETS -o)
for format in image/png image/bmp; do
  grep -qx "$format" <<<"$targets" || fail "after the program ended the clipboard offers no $format; it offers: $targets"
done
keeper_runs || fail "no keeper process serves the picture"

# Another program takes the clipboard: the keeper ends.
printf 'some text' | xclip -selection clipboard -i -loops 1
wait_until 10 keeper_gone || fail "the keeper did not end when another program took the clipboard"
[[ "$(xclip -selection clipboard -o)" == "some text" ]] || fail "the other program's text is not on the clipboard"
echo "$name: passed"
