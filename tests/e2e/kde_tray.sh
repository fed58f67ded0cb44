#!/bin/bash
# The tray in a KDE Plasma session when the program starts before the panel
# (Qt on its Wayland platform, which then puts no tray icon of its own on the
# bus): once plasmashell runs, its tray lists the program's icon, with the
# window's title as its tip and a picture. "最小化显示" then hides the window
# to the tray, and what the panel sends for a left click on the icon
# (Activate) brings it back; for a right click (ContextMenu), the program
# opens its menu.
set -euo pipefail

source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e-kde.sh"

# property SERVICE PATH INTERFACE NAME: the property as gdbus prints it.
property() {
  gdbus call --session --dest "$1" --object-path "$2" --method org.freedesktop.DBus.Properties.Get "$3" "$4"
}
registered_icons() {
  property org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems |
    grep -o "'[^']*'" | tr -d "'"
}
one_icon() { [[ $(registered_icons | grep -c .) == 1 ]]; }
main_window_hidden() { ! main_window_shown; }
# (No wallpaper of the test's own: Plasma's desktop draws its own.)
park_pointer
start_program
[[ -z $(registered_icons 2>/dev/null) ]] || fail "a tray before the panel started"
"$TESTS_DIR/support/kde-panel.sh" "$work/plasmashell.log" 90 || fail "the panel did not start"
wait_until 20 one_icon || fail "the panel's tray lists \"$(registered_icons)\", not the program's icon"
items=$(registered_icons)
service=${items%%/*} path=/${items#*/}
[[ "$path" == / ]] && path=/StatusNotifierItem
tip=$(property "$service" "$path" org.kde.StatusNotifierItem ToolTip)
[[ "$tip" == *"'$PINTRAVO_TITLE'"* ]] || fail "the icon's tip is $tip, not \"$PINTRAVO_TITLE\""
[[ $(property "$service" "$path" org.kde.StatusNotifierItem IconPixmap) == *"(22, 22, "* ]] ||
  fail "the icon has no picture of 22 x 22 pixels"


# "最小化显示" from the picture's menu, picked with the keyboard (the first
# item, "显示主窗口", is off while the window shows).
input click $((wx + 20 * scale)) $((wy + 90 * scale)) 3
input key 108 # Down
input key return
wait_until 10 main_window_hidden || fail "最小化显示 did not hide the main window to the tray"
gdbus call --session --dest "$service" --object-path "$path" --method org.kde.StatusNotifierItem.Activate 0 0 >/dev/null ||
  fail "the icon took no left click"
wait_until 10 main_window_shown || fail "a left click on the icon did not bring the main window back"

# The right click: the program's menu opens (where the pointer last left the
# program's windows: the host does not say where its icon is), on the screen
# above the panel (whose clock ticks).
park_pointer
above_panel=$((height - 120 * scale))
# Two shots in a row alike: the window is drawn, nothing moves.
settled() {
  shot "$work/before-menu.png" && shot "$work/again.png" &&
    check same "$work/again.png" 0 0 "$work/before-menu.png" 0 0 "$width" "$above_panel"
}
wait_until 20 settled || fail "the screen does not settle"
menu_shown() { shot "$work/menu.png" && ! check same "$work/menu.png" 0 0 "$work/before-menu.png" 0 0 "$width" "$above_panel"; }
gdbus call --session --dest "$service" --object-path "$path" --method org.kde.StatusNotifierItem.ContextMenu 0 0 >/dev/null ||
  fail "the icon took no right click"
wait_until 10 menu_shown || fail "a right click on the icon opened no menu"
# The menu may still hold the pointer and keyboard (whether Escape reaches it
# at once is KWin's affair): the program ends as a session's end ends it.
kill -TERM "$program"
wait_until 10 program_ended || fail "the program did not end on SIGTERM with its menu open"
status=0
wait "$program" || status=$?
program=
[[ $status == 0 ]] || fail "the program ended with status $status"
echo "$name: passed"
