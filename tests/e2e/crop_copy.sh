#!/bin/bash
# The real program on its own X server with a window manager: capture a region
# of a known desktop background, crop it again by a drag on the main picture,
# copy it to the clipboard, and read the clipboard back as another program would.
#
# Needs PINTRAVO (the program) and PYTHON (with Pillow), which CTest sets with
# the rest; run by hand with them set.
set -euo pipefail

source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e.sh"

show_background
start_program

capture 100 100 500 400
shot "$work/captured.png"
check same "$work/captured.png" $ix $iy "$work/background.png" 100 100 400 300 \
  || fail "the captured region is not shown unscaled at 2,2 of the picture panel"

# Crop: a drag from picture point (30, 20) to (230, 170). While the button is
# held, the band frames exactly the pixels the release will cut.
xdotool mousemove $((ix + 30)) $((iy + 20)) mousedown 1 mousemove $((ix + 130)) $((iy + 95)) \
  mousemove $((ix + 230)) $((iy + 170))
sleep 0.5
shot "$work/band.png"
xdotool mouseup 1
check band "$work/band.png" $((ix + 30)) $((iy + 20)) "$work/background.png" 130 120 200 150 \
  || fail "the band does not frame the area that the release cuts"
xdotool mousemove 5 5
sleep 0.5
shot "$work/cropped.png"
check same "$work/cropped.png" $ix $iy "$work/background.png" 130 120 200 150 \
  || fail "the cropped picture is not the band's area"

# Copy, and answer the confirmation.
click_button 3
answer_box

# Another program reads the clipboard.
targets=$(xclip -selection clipboard -t TARGETS -o)
for format in image/png image/bmp; do
  grep -qx "$format" <<<"$targets" || fail "the clipboard offers no $format; it offers: $targets"
done
xclip -selection clipboard -t image/png -o >"$work/clip.png"
check exact "$work/clip.png" 0 0 "$work/background.png" 130 120 200 150 \
  || fail "the clipboard's image/png is not the cropped region"
xclip -selection clipboard -t image/bmp -o >"$work/clip.bmp"
check exact "$work/clip.bmp" 0 0 "$work/background.png" 130 120 200 150 \
  || fail "the clipboard's image/bmp is not the cropped region"

exit_program
echo "$name: passed"
