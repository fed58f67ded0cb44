#!/bin/bash
# Captures a region of a known screen, saves it through the real save dialog
# (driven with xdotool) into a folder with a Chinese name, first as BMP, then
# as JPEG, and compares the files with the region: the BMP pixel for pixel
# (decoded by Pillow), the JPEG byte for byte with cjpeg's encoding of the
# same pixels.
set -euo pipefail
: "${PINTRAVO:?}" "${WITH_XVFB:?}" "${PYTHON:?}"

if [[ "${1:-}" != --inside ]]; then
  exec "$WITH_XVFB" --wm --screen 1024x768x24 -- "$0" --inside
fi

work=$(mktemp -d)
app=
finish() {
  [[ -n "$app" ]] && kill "$app" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

fail() { echo "save.sh: $*" >&2; exit 1; }

# until <seconds> <command...>: polls every 0.1 s
until_true() {
  local tries=$(($1 * 10)); shift
  for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# A screen that shows every shift or conversion.
"$PYTHON" - "$work/pattern.png" <<'PY'
import random, sys
from PIL import Image
random.seed(3)
im = Image.new('RGB', (1024, 768))
px = im.load()
for y in range(768):
    for x in range(1024):
        px[x, y] = ((x * 3 + y) & 255, (y * 2 + x // 3) & 255, ((x ^ y) + random.randrange(16)) & 255)
im.save(sys.argv[1])
PY
display -window root "$work/pattern.png" || true # it reports failure even when the root shows it
root_shows_pattern() {
  import -window root "$work/root.png" &&
    "$PYTHON" -c 'import sys; from PIL import Image, ImageChops
a, b = Image.open(sys.argv[1]).convert("RGB"), Image.open(sys.argv[2]).convert("RGB")
sys.exit(ImageChops.difference(a, b).getbbox() is not None)' "$work/root.png" "$work/pattern.png"
}
until_true 10 root_shows_pattern || fail "the root window does not show the test pattern"

"$PINTRAVO" >"$work/pintravo.log" 2>&1 &
app=$!
main_window() { xdotool search --onlyvisible --name '^Pintravo V2.0$' | head -n1; }
until_true 10 main_window || fail "the main window did not show"
main=$(main_window)
sleep 0.3

# Capture: the button, then a drag over the frozen screen from (100, 120) to (300, 250).
xdotool mousemove --window "$main" 56 32 click 1
until_true 10 xdotool search --onlyvisible --name '捕捉屏幕画面' || fail "the picker did not show"
sleep 0.3
xdotool mousemove 100 120 mousedown 1 mousemove 200 200 mousemove 300 250 mouseup 1
picker_gone() { ! xdotool search --onlyvisible --name '捕捉屏幕画面'; }
until_true 10 picker_gone || fail "the picker did not close"
until_true 10 main_window || fail "the main window did not come back"
sleep 0.3

folder="$work/截图 文件夹"
mkdir -p "$folder"

# save_as <name>: the save button, the whole name pasted into the name box
# (xdotool's typing loses Chinese characters now and then), Return.
save_as() {
  printf '%s' "$1" | xclip -selection clipboard 2>/dev/null # it complains when the server goes
  xdotool mousemove --window "$main" 160 32 click 1
  dialog_active() { [[ "$(xdotool getactivewindow)" != "$main" ]]; }
  until_true 10 dialog_active || fail "the save dialog did not open"
  sleep 0.5
  xdotool key --clearmodifiers ctrl+a ctrl+v
  sleep 0.2
  xdotool key Return
  until_true 10 test -s "$1" || fail "$1 was not written"
  main_active() { [[ "$(xdotool getactivewindow)" == "$main" ]]; }
  until_true 10 main_active || fail "the save dialog did not close"
  sleep 0.3
}

save_as "$folder/屏幕.bmp"
save_as "$folder/屏幕.jpg"

# The region as the screen showed it, as a PPM for cjpeg.
"$PYTHON" - "$work/root.png" "$work/region.ppm" "$folder/屏幕.bmp" <<'PY'
import sys
from PIL import Image
region = Image.open(sys.argv[1]).convert('RGB').crop((100, 120, 300, 250))
region.save(sys.argv[2])
bmp = Image.open(sys.argv[3])
assert bmp.format == 'BMP', bmp.format
assert bmp.size == (200, 130), bmp.size
assert bmp.convert('RGB').tobytes() == region.tobytes(), 'the BMP file differs from the region'
PY
cjpeg -quality 90 -dct float -baseline -outfile "$work/region.jpg" "$work/region.ppm"
cmp "$work/region.jpg" "$folder/屏幕.jpg" || fail "the JPEG file differs from cjpeg's encoding of the region"
[[ $(ls -A "$folder" | wc -l) == 2 ]] || fail "unexpected files: $(ls -A "$folder")"
echo "save.sh: BMP and JPEG files match the captured region"
