# Helpers for end-to-end runs of the program with a window manager (openbox)
# and a tray host (trayer). Source it after script.sh, on a server started
# with `on_own_xvfb --wm --tray`.
#
#   start_pintravo [args...]   starts the program, waits until its icon docks
#   launch_pintravo [args...]  starts the program, waits for nothing (no tray host)
#   ICON, MAIN                  the docked icon's window and the main window (decimal ids)
#   open_tray_menu / pick N / close_menu / menu_states ("on off on": N1 N2 N3)
#   click_icon [count]          left click (count 2: a double click)

PINTRAVO=${PINTRAVO:?PINTRAVO must name the program}
PYTHON=${PYTHON:-/usr/bin/python3}
SHOTS=${SHOTS:-$(mktemp -d)}

fail() {
  echo "FAIL: $*" >&2
  local i
  for ((i = 1; i < ${#BASH_SOURCE[@]}; ++i)); do
    echo "  at ${BASH_SOURCE[i]##*/}:${BASH_LINENO[i - 1]} (${FUNCNAME[i]})" >&2
  done
  xwininfo -root -tree 2>/dev/null | grep -E 'pintravo|Pintravo|trayer|关于' >&2
  import -window root "$SHOTS/failure.png" 2>/dev/null && echo "screen: $SHOTS/failure.png" >&2
  [[ -n "${PINTRAVO_LOG:-}" && -s "$PINTRAVO_LOG" ]] && { echo "--- program output:" >&2; cat "$PINTRAVO_LOG" >&2; }
  exit 1
}

hex() { printf '0x%x' "$1"; }

# The docked icon: the program's window inside the tray host's panel.
find_icon() {
  local panel
  panel=$(xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ {print $1; exit}')
  [[ -n "$panel" ]] || return 1
  local icon
  icon=$(xwininfo -tree -id "$panel" | awk '/\("pintravo" "[Pp]intravo"\)/ {print $1; exit}')
  [[ -n "$icon" ]] || return 1
  printf '%d\n' "$icon"
}

# Starts the program and returns at once (on a server with no tray host).
launch_pintravo() {
  PINTRAVO_LOG="$SHOTS/pintravo.log"
  "$PINTRAVO" "$@" >"$PINTRAVO_LOG" 2>&1 &
  PINTRAVO_PID=$!
  # On success the screenshots and logs go; after a failure they stay for a look.
  trap 'status=$?; kill $PINTRAVO_PID 2>/dev/null; wait $PINTRAVO_PID 2>/dev/null || true
        [[ $status == 0 ]] && rm -rf "$SHOTS"; exit $status' EXIT
}

start_pintravo() {
  launch_pintravo "$@"
  wait_until 10 find_icon || fail "the tray icon did not dock"
  ICON=$(find_icon)
  MAIN=$(xdotool search --name "^$PINTRAVO_TITLE\$" 2>/dev/null | head -n1 || true)
}

# After start-up with -iconic the main window may not exist until it is shown.
find_main() { MAIN=$(xdotool search --name "^$PINTRAVO_TITLE\$" | head -n1); [[ -n "$MAIN" ]]; }

is_mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
in_client_list() { xprop -root _NET_CLIENT_LIST | grep -qw "$(hex "$1")"; }
wm_state() { xprop -id "$1" _NET_WM_STATE; }
is_maximized() { wm_state "$1" | grep -q _NET_WM_STATE_MAXIMIZED_VERT && wm_state "$1" | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }
is_minimised() { wm_state "$1" | grep -q _NET_WM_STATE_HIDDEN; }
is_normal() { ! wm_state "$1" | grep -qE '_NET_WM_STATE_(HIDDEN|MAXIMIZED)'; }
is_active() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]]; }
is_shown() { is_mapped "$1" && in_client_list "$1"; }
is_hidden() { ! is_mapped "$1" && ! in_client_list "$1"; }
position() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x "," y}'; }

click_icon() {
  xdotool mousemove --window "$ICON" 11 11
  if [[ "${1:-1}" == 2 ]]; then xdotool click --repeat 2 --delay 60 1; else xdotool click 1; fi
}

# The program's visible popup menu: a mapped override-redirect window of the
# program other than the icon.
find_menu() {
  local id
  for id in $(xdotool search --onlyvisible --class pintravo 2>/dev/null); do
    [[ "$id" == "$ICON" || "$id" == "${MAIN:-}" ]] && continue
    name=$(xdotool getwindowname "$id"); [[ "${name,,}" == pintravo ]] || continue
    xwininfo -all -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
    MENU=$id
    return 0
  done
  return 1
}

# The program's visible tip window, found as the menu is.
find_tip() { find_menu; }

# Which of the tip window's pixels are the program's hint colour (lime).
lime_pixels() {
  import -window root "$SHOTS/tip.png"
  read -r x y w h < <(MENU=$1 menu_geometry)
  "$PYTHON" - "$SHOTS/tip.png" "$x" "$y" "$w" "$h" <<'PY'
import sys
from PIL import Image
path, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:])
tip = Image.open(path).convert("RGB").crop((x, y, x + w, y + h))
print(sum(1 for p in tip.getdata() if p == (0, 255, 0)))
PY
}

open_tray_menu() {
  xdotool mousemove --window "$ICON" 11 11 click 3
  wait_until 5 find_menu || fail "the tray menu did not open"
  find_menu
}

close_menu() {
  xdotool key Escape
  wait_until 5 bash -c "! xwininfo -id $MENU | grep -q IsViewable" || fail "the menu did not close"
}

# menu_geometry: x y width height of the open menu.
menu_geometry() {
  xwininfo -id "$MENU" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

# Picks entry N (1 to 3) of the open menu.
pick() {
  read -r x y w h < <(menu_geometry)
  xdotool mousemove $((x + w / 2)) $((y + h * (2 * $1 - 1) / 6)) sleep 0.1 click 1
}

# Which entries of the open menu are enabled, read from the screen: an enabled
# entry's caption is drawn in the text colour (dark), a disabled one greyed.
menu_states() {
  xdotool mousemove 0 0 sleep 0.3 # nothing highlighted
  read -r x y w h < <(menu_geometry)
  import -window root "$SHOTS/menu.png"
  "$PYTHON" - "$SHOTS/menu.png" "$x" "$y" "$w" "$h" <<'PY'
import sys
from PIL import Image
path, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:])
shot = Image.open(path).convert("L")
rows = []
for n in range(3):
    band = shot.crop((x + 4, y + h * n // 3 + 2, x + w - 4, y + h * (n + 1) // 3 - 2))
    rows.append("on" if min(band.getdata()) < 90 else "off")
print(" ".join(rows))
PY
}

# Opens the tray menu, checks its states against $1 ("off on on"), closes it.
expect_menu() {
  open_tray_menu
  local states
  states=$(menu_states)
  close_menu
  [[ "$states" == "$1" ]] || fail "menu is \"$states\", expected \"$1\" ($2)"
}

# The outer frame's top-left corner (the client's corner less the frame extents).
frame_position() {
  local x y left top
  IFS=, read -r x y < <(position "$1")
  read -r left _ top _ < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
  echo "$((x - left)),$((y - top))"
}

# Visible windows of the program other than the icon and menus, by title.
visible_titles() {
  local id
  for id in $(xdotool search --onlyvisible --class pintravo 2>/dev/null); do
    [[ "$id" == "$ICON" ]] && continue
    xwininfo -all -id "$id" | grep -q 'Override Redirect State: yes' && continue
    xdotool getwindowname "$id"
  done
}

# Clicks a point of the main window's client area.
click_in_main() { xdotool mousemove --window "$MAIN" "$1" "$2" sleep 0.1 click 1; }
