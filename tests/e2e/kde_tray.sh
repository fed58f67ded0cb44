#!/bin/bash
# The tray in a KDE Plasma session when the program starts before the panel
# (Qt on its Wayland platform, which then puts no tray icon of its own on the
# bus): once plasmashell runs, its tray lists the program's icon, with the
# window's title as its tip and a picture.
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

exit_program
echo "$name: passed"
