#!/bin/bash
# The interface text is crisp and dark: the 12-pixel Song face is drawn from
# its bitmaps for that size, not smoothed into grey. In a screenshot of the
# main window, the caption of "抓取屏幕" (right of its 32-pixel glyph) has
# stroke pixels at most 40/255 bright on the button's face.
#
# Run by ctest with PINTRAVO and PYTHON set.
set -euo pipefail
source "$(dirname "$0")/../support/e2e.sh"

start_program
xdotool mousemove 0 767 # the pointer off the buttons: flat, no frame
sleep 0.3
shot "$work/main.png"
# SpeedButton1 lies at 8,8 of the 65-pixel button bar, 97 x 49; its glyph and
# caption are centred on it together, the glyph 32 pixels wide and 4 before the
# caption: the caption lies in the button's right 55 pixels.
"$PYTHON" - "$work/main.png" "$wx" "$wy" <<'PY' || fail "the caption is faint (see above)"
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("L")
x, y = int(sys.argv[2]) + 8 + 42, int(sys.argv[3]) + 8
caption = sorted(shot.getpixel((x + i, y + j)) for i in range(55) for j in range(49))
face = caption[len(caption) // 2]
darkest = caption[:20]
print(f"caption_darkness: face {face}, darkest stroke pixels {darkest[:5]}..{darkest[-1]}")
sys.exit(0 if darkest[-1] <= 40 else 1)
PY
echo "$name: passed"
