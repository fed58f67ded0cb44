#!/bin/bash
# The tray under a Wayland compositor (a headless sway, swaybar as the tray
# host, Qt on its Wayland platform, the icon a StatusNotifierItem): the icon is
# registered with the title as its tip; "最小化显示" in the picture's menu
# hides the window to the tray, a left click on the icon brings it back; the
# tray menu opens on a right click, with the entries enabled as in the tray,
# and "显示主窗口" picked there brings the window back; and with the window in the tray, the window comes back when
# the tray host ends.
set -euo pipefail

E2E_SWAY_OPTIONS="--tray"
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e-wayland.sh"

start_program

# property SERVICE PATH INTERFACE NAME: the property's strings, one a line, in order.
property() {
  dbus-send --session --print-reply --dest="$1" "$2" org.freedesktop.DBus.Properties.Get string:"$3" string:"$4" |
    sed -n 's/^ *string "\(.*\)"$/\1/p'
}
registered_icons() {
  property org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems
}

# The icon as the host knows it: the watcher lists it, and its tip (the
# ToolTip's title, after its icon name) is the window's title.
items=$(registered_icons)
[[ $(wc -l <<<"$items") == 1 && -n "$items" ]] || fail "the tray lists \"$items\", not one icon"
service=${items%%/*} path=/${items#*/}
tip=$(property "$service" "$path" org.kde.StatusNotifierItem ToolTip | sed -n 2p)
[[ "$tip" == "$PINTRAVO_TITLE" ]] || fail "the icon's tip is \"$tip\", not \"$PINTRAVO_TITLE\""

# Where swaybar shows the icon: the only thing drawn on the bar's right end.
bar_height=$(swaymsg -t get_tree | jq '[.. | objects | select(.type? == "workspace") | .rect.y] | max')
shot "$work/bar.png"
read -r icon_x icon_y < <("$PYTHON" - "$work/bar.png" "$bar_height" <<'PY'
import sys
from PIL import Image
shot, height = Image.open(sys.argv[1]).convert("RGB"), int(sys.argv[2])
background = shot.getpixel((shot.width - 1, 0))
drawn = [(x, y) for x in range(shot.width - 64, shot.width) for y in range(height) if shot.getpixel((x, y)) != background]
if not drawn:
    sys.exit("nothing on the bar's right end")
xs, ys = [x for x, _ in drawn], [y for _, y in drawn]
print((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2)
PY
) || fail "swaybar shows no icon"

main_window_hidden() { ! main_window_shown; }
# changed_box: where the screen differs from before.png, as x y width height.
changed_box() {
  shot "$work/now.png"
  "$PYTHON" -c 'import sys; from PIL import Image, ImageChops
box = ImageChops.difference(Image.open(sys.argv[1]).convert("RGB"), Image.open(sys.argv[2]).convert("RGB")).getbbox()
sys.exit(1) if box is None else print(box[0], box[1], box[2] - box[0], box[3] - box[1])' "$work/before.png" "$work/now.png"
}
# light_at X Y: the screen is light at X,Y, as the main picture's empty panel
# is (the desktop behind the window is dark): the window has been drawn.
light_at() {
  shot "$work/now.png"
  "$PYTHON" -c 'import sys; from PIL import Image
sys.exit(min(Image.open(sys.argv[1]).convert("RGB").getpixel((int(sys.argv[2]), int(sys.argv[3])))) < 200)' \
    "$work/now.png" "$1" "$2"
}
# pick X Y: the pointer moves onto a menu entry, as a hand does, and clicks it.
pick() { input move $(($1 - 4)) $(($2 - 2)); input click "$1" "$2"; }
# Windows of the program other than the main window: the tray menu, opened
# with no window of the program active, is one of its own.
menu_window() {
  swaymsg -t get_tree | jq -r --arg title "$PINTRAVO_TITLE" --argjson pid "$program" \
    '.. | objects | select(has("pid") and .pid == $pid and .name != $title and .visible) | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)"'
}
menu_shown() { [[ -n $(menu_window) ]]; }
menu_gone() { ! menu_shown; }
# hide_with_picture_menu: "最小化显示", the second of the three entries of the
# picture's context menu. The menu is a popup, which the compositor does not
# list: it is found on the screen.
hide_with_picture_menu() {
  local x=$((wx + 30)) y=$((wy + 100)) # on the main picture, beside the band
  input move "$x" "$y"
  wait_until 10 light_at $((x + 20)) "$y" || fail "the main window is not drawn"
  shot "$work/before.png"
  input click "$x" "$y" 3
  wait_until 10 changed_box || fail "the picture's menu did not open"
  local mx my mw mh
  read -r mx my mw mh < <(changed_box)
  pick $((mx + mw / 2)) $((my + mh / 2))
  wait_until 10 main_window_hidden || fail "\"最小化显示\" did not hide the main window"
}

hide_with_picture_menu
[[ -n $(registered_icons) ]] || fail "hiding to the tray took the icon away"
input click "$icon_x" "$icon_y"
wait_until 10 main_window_shown || fail "a click on the tray icon did not bring the main window back"

hide_with_picture_menu
input click "$icon_x" "$icon_y" 3
wait_until 10 menu_shown || fail "a right click on the tray icon opened no menu"
read -r mx my mw mh < <(menu_window)
# In the tray, "显示主窗口" and the site's entry are enabled, "最小化显示" is not:
# an enabled entry's caption is drawn dark, a disabled one greyed.
wait_until 10 light_at $((mx + 8)) $((my + mh / 2)) || fail "the tray menu is not drawn"
shot "$work/menu.png"
states=$("$PYTHON" - "$work/menu.png" "$mx" "$my" "$mw" "$mh" <<'PY'
import sys
from PIL import Image
path, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:])
shot = Image.open(path).convert("L")
bands = (shot.crop((x + 4, y + h * n // 3 + 2, x + w - 4, y + h * (n + 1) // 3 - 2)) for n in range(3))
print(" ".join("on" if min(band.getdata()) < 90 else "off" for band in bands))
PY
)
[[ "$states" == "on off on" ]] || fail "the tray menu's entries are \"$states\" in the tray, not \"on off on\""
pick $((mx + mw / 2)) $((my + mh / 6)) # its first entry, "显示主窗口"
wait_until 10 main_window_shown || fail "\"显示主窗口\" in the tray menu did not bring the main window back"
wait_until 10 menu_gone || fail "the tray menu stayed open"

hide_with_picture_menu
kill "$SWAYBAR_PID"
wait_until 10 main_window_shown || fail "the main window did not come back when the tray host ended"

locate_main_window
park_pointer
exit_program
echo "$name: passed"
