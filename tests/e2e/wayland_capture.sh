#!/bin/bash
# The capture from end to end under a Wayland compositor (a headless sway at
# output scale 2, Qt on its Wayland platform, the compositor's screen copy):
# "抓取屏幕", a drag with the virtual pointer between odd device pixels over
# the frozen known wallpaper, and the main window back showing exactly the
# dragged region, one picture pixel per device pixel; then "退出系统" ends the
# program.
set -euo pipefail

E2E_SCALE=2
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e-wayland.sh"

show_wallpaper
start_program

capture 501 401 201 151
wait_until 10 shows 300 250 "$ix" "$iy" 201 151 || fail "the main window does not show the dragged region"
check plain "$work/now.png" $((ix + 300)) "$iy" 40 250 || fail "right of the picture the panel shows more than its face"

exit_program
echo "$name: passed"
