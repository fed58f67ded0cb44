#!/bin/bash
# A message box on openbox: its outer frame (the window manager's title bar and
# borders included) is centred on the screen, and the box is wide enough for
# the title bar to show its caption whole beside the bar's buttons, also
# where its text is short.
#
# Run by ctest with PINTRAVO and PYTHON set.
set -euo pipefail
source "$(dirname "$0")/../support/e2e.sh"

start_program
# After a capture, "到剪贴板" confirms the copy in a plain box whose short
# text alone would make it narrower than its caption.
capture 100 100 300 250
click_button 3
wait_until 10 message_box || fail "no message box"
box=$(message_box | head -1)
wait_until 5 xprop -id "$box" _NET_FRAME_EXTENTS >/dev/null || fail "openbox gave the box no frame"
sleep 0.3 # placed and framed
read -r cx cy cw ch < <(xwininfo -id "$box" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
  /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
read -r left right top bottom < <(xprop -id "$box" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
fx=$((cx - left)) fy=$((cy - top)) fw=$((cw + left + right)) fh=$((ch + top + bottom))
echo "$name: client ${cw}x${ch}+${cx}+${cy}, frame ${fw}x${fh}+${fx}+${fy}"
shot "$work/box.png"
centre_x=$((fx * 2 + fw)) centre_y=$((fy * 2 + fh)) # twice the frame's centre
((centre_x >= 1023 && centre_x <= 1025)) || fail "the frame is not centred across: ${fw} wide at x $fx"
((centre_y >= 767 && centre_y <= 769)) || fail "the frame is not centred down: ${fh} high at y $fy"

# The caption in openbox's title font (bold sans at 8 points), beside the
# bar's icon and close button, each as wide as the bar is high.
font=$(fc-match -f '%{file}' 'sans:bold')
needed=$("$PYTHON" - "$PINTRAVO_TITLE" "$font" "$((top - bottom))" <<'PY'
import sys
from PIL import ImageFont
title, font, bar = sys.argv[1], sys.argv[2], int(sys.argv[3])
face = ImageFont.truetype(font, round(8 * 96 / 72))
print(int(face.getlength(title)) + 3 * bar)
PY
)
((fw >= needed)) || fail "the box is $fw wide; its caption needs $needed"
xdotool windowactivate --sync "$box" key Return
wait_until 10 no_message_box || fail "the message box did not close"
echo "$name: passed"
