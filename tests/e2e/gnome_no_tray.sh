#!/bin/bash
# GNOME has no tray: "最小化显示" in the picture's menu (Qt on its Wayland
# platform), and the Shell's own minimise (Qt on XWayland, where the program
# hears of it), minimise the main window instead of hiding it. It stays in the
# Shell's list of windows, from where it comes back with its picture.
set -euo pipefail

source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e-gnome.sh"

# The program's main windows as the Shell has them, minimised or not: one
# "true" or "false" a line.
main_minimised() {
  shell_says eval "global.get_window_actors().map(a => a.meta_window)
    .filter(w => w.get_title() == '$PINTRAVO_TITLE').map(w => w.minimized)" | tr -d '[] ' | tr ',' '\n'
}
is_minimised() { [[ $(main_minimised) == true ]]; }
menu_open() {
  [[ $(shell_says eval "global.get_window_actors().map(a => a.meta_window)
    .filter(w => w.get_window_type() == imports.gi.Meta.WindowType.DROPDOWN_MENU || w.get_window_type() == imports.gi.Meta.WindowType.POPUP_MENU).length") != 0 ]]
}
# As a click on the window in the Shell's overview brings it back.
bring_back() {
  shell_says eval "global.get_window_actors().map(a => a.meta_window)
    .filter(w => w.get_title() == '$PINTRAVO_TITLE').forEach(w => imports.ui.main.activateWindow(w))" >/dev/null
}
# expect_minimised_and_back WHAT
expect_minimised_and_back() {
  wait_until 10 is_minimised || fail "$1 did not minimise the main window (the Shell has: $(main_minimised | xargs))"
  bring_back
  wait_until 10 main_window_shown || fail "the main window did not come back after $1"
  wait_until 10 main_window_focused || fail "the main window did not get the focus back after $1"
}

show_wallpaper

# Qt on Wayland: "最小化显示" from the picture's menu, picked with the keyboard
# (the first item, "显示主窗口", is off while the window shows).
start_program
input click $((wx + 20 * ui)) $((wy + 90 * ui)) 3
wait_until 10 menu_open || fail "a right click on the picture opened no menu"
input key ff54 # Down
input key ff0d # Return
expect_minimised_and_back "最小化显示"
exit_program

# Qt on XWayland: the Shell minimises the window.
qt_on_xwayland
start_program
shell_says eval "global.get_window_actors().map(a => a.meta_window)
  .filter(w => w.get_title() == '$PINTRAVO_TITLE').forEach(w => w.minimize())" >/dev/null
expect_minimised_and_back "the Shell's minimise"
# The minimise was the program's own to answer: it is still minimised, not
# hidden, after the program has heard of it.
exit_program
echo "$name: passed"
