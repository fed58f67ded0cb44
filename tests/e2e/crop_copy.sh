#!/bin/bash
# The real program on its own X server with a window manager: capture a region
# of a known desktop background, crop it again by a drag on the main picture,
# copy it to the clipboard, and read the clipboard back as another program would.
#
# Needs PINTRAVO (the program), WITH_XVFB, PYTHON (with Pillow) and TESTS_DIR,
# which CTest sets; run by hand with them set.
set -euo pipefail

if [[ -z "${PINTRAVO_E2E_INSIDE:-}" ]]; then
  exec "$WITH_XVFB" --wm --screen 1024x768x24 -- env PINTRAVO_E2E_INSIDE=1 "$0" "$@"
fi

work=$(mktemp -d)
program=
cleanup() {
  [[ -n "$program" ]] && kill "$program" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
check() { "$PYTHON" "$TESTS_DIR/support/picture_check.py" "$@"; }
fail() { echo "crop_copy: $*" >&2; exit 1; }
shot() { import -window root "$1"; }
until_true() { # until_true <what> <command...>: up to 10 s
  local what=$1; shift
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "$what"
}
visible_named() { xdotool search --onlyvisible --name "^$1\$"; }
client_origin() { # absolute X Y of a window's client area
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'
}

# The desktop shows a picture whose pixels all differ from their neighbours.
check background "$work/background.png" 1024 768
display -window root "$work/background.png" || true # says 1 even when it worked
shot "$work/root.png"
check same "$work/root.png" 0 0 "$work/background.png" 0 0 1024 768 || fail "the background did not take"

"$PINTRAVO" &
program=$!
until_true "the main window did not appear" visible_named "Pintravo V2.0"
main=$(visible_named "Pintravo V2.0" | head -1)
sleep 0.5
read -r wx wy < <(client_origin "$main")

# Capture: the capture button, then a drag over the frozen screen.
xdotool mousemove $((wx + 56)) $((wy + 32)) click 1
until_true "the picker did not appear" visible_named "捕捉屏幕画面"
sleep 0.5
xdotool mousemove 100 100 mousedown 1 mousemove 300 250 mousemove 500 400 mouseup 1
until_true "the picker did not close" bash -c "! xdotool search --onlyvisible --name '^捕捉屏幕画面\$'"
until_true "the main window did not come back" visible_named "Pintravo V2.0"
xdotool mousemove 5 5 # no tool tip over the picture
sleep 0.5
read -r wx wy < <(client_origin "$main")
# The main picture sits at 2,2 of the picture panel, below the 65-pixel button bar.
ix=$((wx + 2)) iy=$((wy + 67))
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
xdotool mousemove $((wx + 264)) $((wy + 32)) click 1
until_true "no confirmation box" bash -c "[[ \$(xdotool search --onlyvisible --name '^Pintravo V2.0\$' | wc -l) -ge 2 ]]"
box=$(xdotool search --onlyvisible --name '^Pintravo V2.0$' | grep -vx "$main" | head -1)
xdotool windowactivate --sync "$box" key Return
until_true "the confirmation box did not close" bash -c "! xdotool search --onlyvisible --name '^Pintravo V2.0\$' | grep -vqx $main"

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

# The exit button ends the program.
xdotool mousemove $((wx + 472)) $((wy + 32)) click 1
for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "the exit button did not end the program"
wait "$program" || fail "the program ended with status $?"
program=
echo "crop_copy: passed"
