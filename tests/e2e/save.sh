#!/bin/bash
# Captures a region of a known screen, saves it through the real save dialog
# (driven with xdotool) into a folder with a Chinese name, first as BMP, then
# as JPEG, and compares the files with the region: the BMP pixel for pixel
# (decoded by Pillow), the JPEG byte for byte with cjpeg's encoding of the
# same pixels.
#
# Needs PINTRAVO (the program) and PYTHON (with Pillow), which CTest sets with
# the rest; run by hand with them set.
set -euo pipefail

source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e.sh"

show_background
start_program
capture 100 120 300 250

folder="$work/截图 文件夹"
mkdir -p "$folder"

# save_as <name>: the save button, the whole name pasted into the name box
# (xdotool's typing loses Chinese characters now and then), Return.
active_is_main() { [[ "$(xdotool getactivewindow)" == "$main" ]]; }
active_is_not_main() { ! active_is_main; }
save_as() {
  printf '%s' "$1" | xclip -selection clipboard 2>/dev/null # it complains when the server goes
  click_button 2
  wait_until 10 active_is_not_main || fail "the save dialog did not open"
  sleep 0.5
  xdotool key --clearmodifiers ctrl+a ctrl+v
  sleep 0.2
  xdotool key Return
  wait_until 10 test -s "$1" || fail "$1 was not written"
  wait_until 10 active_is_main || fail "the save dialog did not close"
  sleep 0.3
}

save_as "$folder/屏幕.bmp"
save_as "$folder/屏幕.jpg"

check exact "$folder/屏幕.bmp" 0 0 "$work/background.png" 100 120 200 130 ||
  fail "the BMP file differs from the region"
"$PYTHON" -c 'import sys; from PIL import Image
bmp = Image.open(sys.argv[1]); sys.exit(bmp.format != "BMP")' "$folder/屏幕.bmp" || fail "屏幕.bmp is no BMP file"
"$PYTHON" -c 'import sys; from PIL import Image
Image.open(sys.argv[1]).crop((100, 120, 300, 250)).save(sys.argv[2])' "$work/background.png" "$work/region.ppm"
cjpeg -quality 90 -dct float -baseline -outfile "$work/region.jpg" "$work/region.ppm"
cmp "$work/region.jpg" "$folder/屏幕.jpg" || fail "the JPEG file differs from cjpeg's encoding of the region"
[[ $(ls -A "$folder" | wc -l) == 2 ]] || fail "unexpected files: $(ls -A "$folder")"

exit_program
echo "$name: BMP and JPEG files match the captured region"
