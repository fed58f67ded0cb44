#!/bin/bash
# The capture from end to end, with the real program under Xvfb and openbox:
# "抓取屏幕", a drag over the frozen known background from the lower right to
# the upper left, and the main window back in the normal state showing exactly
# the dragged region, unscaled at 2,2 of the picture panel, the panel's face
# beside and below it; then "退出系统" ends the program.
#
# Needs PINTRAVO (the program) and PYTHON (with Pillow), which CTest sets with
# the rest; run by hand with them set.
set -euo pipefail

source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e.sh"

show_background
start_program

capture 500 400 200 150
normal "$main" || fail "the main window did not come back in the normal state"
shot "$work/main.png"
check same "$work/main.png" $ix $iy "$work/background.png" 200 150 300 250 ||
  fail "the main window does not show the dragged region"
check plain "$work/main.png" $((ix + 300)) $iy 40 260 || fail "right of the picture the panel shows more than its face"
check plain "$work/main.png" $ix $((iy + 250)) 340 20 || fail "below the picture the panel shows more than its face"

exit_program
echo "$name: passed"
