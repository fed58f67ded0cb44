#!/bin/bash
# The real program under Xvfb with openbox: press "抓取屏幕", drag over a known
# background with the mouse, and check from a screenshot of the main window
# that its picture area shows exactly the dragged region; then "退出系统" ends
# the program.
#
# Run by ctest with PINTRAVO (the program), WITH_XVFB and PYTHON (one with Pillow).
set -euo pipefail

if [[ -z "${CAPTURE_E2E_ON_XVFB:-}" ]]; then
  exec "$WITH_XVFB" --wm --screen 1024x768x24 -- env CAPTURE_E2E_ON_XVFB=1 "$0" "$@"
fi

work=$(mktemp -d)
program=
cleanup() {
  [[ -n "$program" ]] && kill "$program" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "capture.sh: $*" >&2; exit 1; }

# Waits up to 10 s for a command to succeed.
wait_for() {
  local what=$1; shift
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "$what"
}
viewable() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
normal() { xprop -id "$1" WM_STATE | grep -q 'window state: Normal'; }
client_x() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $4}'; }
client_y() { xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $4}'; }

# A background in which every pixel differs from its neighbours.
"$PYTHON" - "$work/background.png" <<'PY'
import sys
from PIL import Image
w, h = 1024, 768
image = Image.new("RGB", (w, h))
image.putdata([((x * 7 + y * 3) & 255, (x * 2 + y * 5 + 40) & 255, ((x ^ y) * 3) & 255)
               for y in range(h) for x in range(w)])
image.save(sys.argv[1])
PY
# ImageMagick sets the root background and still exits with 1; what counts is
# the check below.
display -window root "$work/background.png" || true
import -window root "$work/root.png"
"$PYTHON" - "$work/background.png" "$work/root.png" <<'PY' || fail "the background did not reach the screen unchanged"
import sys
from PIL import Image
a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
sys.exit(0 if a.tobytes() == b.tobytes() else 1)
PY

"$PINTRAVO" &
program=$!
wait_for "the main window did not appear" xdotool search --name '^Pintravo V2.0$'
main=$(xdotool search --name '^Pintravo V2.0$' | head -n1)
wait_for "the main window is not shown" viewable "$main"
sleep 0.5

# "抓取屏幕": the first button, at (8, 8) of the bar, 97 x 49.
x=$(client_x "$main"); y=$(client_y "$main")
xdotool mousemove $((x + 56)) $((y + 32)) click 1
wait_for "the picker did not appear" xdotool search --name '^捕捉屏幕画面$'
picker=$(xdotool search --name '^捕捉屏幕画面$' | head -n1)
wait_for "the picker is not shown" viewable "$picker"
sleep 0.5

# Drag from the lower right to the upper left of (200, 150)-(500, 400).
xdotool mousemove 500 400; sleep 0.2
xdotool mousedown 1; sleep 0.2
xdotool mousemove 350 280; sleep 0.1
xdotool mousemove 200 150; sleep 0.2
xdotool mouseup 1

wait_for "the main window did not come back" viewable "$main"
wait_for "the main window did not come back in the normal state" normal "$main"
sleep 0.5
import -window "$main" "$work/main.png"

# The picture area: Image1 at (2, 2) of the panel below the 65-pixel bar.
"$PYTHON" - "$work/background.png" "$work/main.png" <<'PY' || fail "the main window does not show the dragged region"
import sys
from PIL import Image
background = Image.open(sys.argv[1]).convert("RGB")
main = Image.open(sys.argv[2]).convert("RGB")
expected = background.crop((200, 150, 500, 400))
shown = main.crop((2, 67, 302, 317))
if shown.tobytes() != expected.tobytes():
    for y in range(250):
        for x in range(300):
            if shown.getpixel((x, y)) != expected.getpixel((x, y)):
                print(f"picture pixel ({x}, {y}) is {shown.getpixel((x, y))}, "
                      f"the screen had {expected.getpixel((x, y))}", file=sys.stderr)
                sys.exit(1)
# Right of and below the picture the panel shows its face colour, not more picture.
face = main.getpixel((310, 67))
for point in [(302, 67), (302, 316), (2, 317), (301, 317), (400, 200), (100, 330)]:
    if main.getpixel(point) != face:
        print(f"panel pixel {point} is {main.getpixel(point)}, face colour {face}", file=sys.stderr)
        sys.exit(1)
PY

# "退出系统": the fifth button, at (424, 8).
xdotool mousemove $((x + 472)) $((y + 32)) click 1
for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "the exit button did not end the program"
status=0; wait "$program" || status=$?
program=
[[ $status == 0 ]] || fail "the program ended with status $status"
echo "capture.sh: passed"
