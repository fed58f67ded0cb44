#!/bin/bash
# A Wayland desktop that will not give the screen: the desktop portal forced
# (PINTRAVO_SCREEN_SOURCE=portal) on a session bus where no portal runs. The
# capture command shows the error box, the main window is back on the screen,
# and the program goes on until "退出系统".
set -euo pipefail

E2E_SWAY_OPTIONS=--dbus
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e-wayland.sh"
export PINTRAVO_SCREEN_SOURCE=portal

show_wallpaper
start_program

click_button 1
wait_until 10 message_box || fail "no error box after the capture command"
picker_gone || fail "the picker showed without a picture"
main_window_shown || fail "the main window is not back with the error box"
answer_box
main_window_shown || fail "the main window did not stay"

locate_main_window
exit_program
echo "$name: passed"
