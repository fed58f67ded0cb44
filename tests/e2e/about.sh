#!/bin/bash
# The About box in the real program, on Xvfb with a window manager: it comes up
# from the main window's about button with the maker's logo and six blue links;
# a link turns red under the pointer, opens its address on the left press
# (once for a double click, not at all for the right button) and stays fuchsia;
# Enter and Escape leave the box open; the close glyph and the close box close
# it; it comes back where it was left. A stand-in xdg-open records what opens.
#
# Run by ctest with PINTRAVO and PYTHON set; by hand from the source tree it
# finds the program in build/.
set -euo pipefail
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/script.sh"
on_own_xvfb --screen 1024x768x24 --wm -- "$@"

here=$TESTS_DIR/e2e
source_dir=$(cd "$TESTS_DIR/.." && pwd)
: "${PINTRAVO:=$source_dir/build/app/pintravo}"
: "${PYTHON:=/usr/bin/python3}"

work=$(mktemp -d)
pid=
finish() {
  if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  # ABOUT_SHOTS=DIR keeps the screenshots for a look.
  if [[ -n "${ABOUT_SHOTS:-}" ]]; then mkdir -p "$ABOUT_SHOTS"; cp "$work"/*.png "$ABOUT_SHOTS"/ 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "about.sh: $*" >&2; exit 1; }

main_url=$PINTRAVO_MAKER_URL
second_url=$PINTRAVO_SECOND_URL
logo="$source_dir/resources/forms/uAboutBox.ProgramIcon.jpg"

mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened"
SCRIPT
chmod +x "$work/bin/xdg-open"
touch "$work/opened"
export PATH="$work/bin:$PATH"
unset BROWSER DEFAULT_BROWSER

opened() { wc -l <"$work/opened"; }
at_least_opened() { [[ $(opened) -ge $1 ]]; }
wait_opened() { # wait_opened N: until N addresses were opened (5 s at most)
  wait_until 5 at_least_opened "$1" || fail "expected $1 opened addresses, got $(opened): $(cat "$work/opened")"
}
origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}'; }
map_state() { xwininfo -id "$1" | awk '/Map State/{print $3}'; }
in_state() { [[ $(map_state "$1") == "$2" ]]; }
wait_state() { # wait_state WINDOW IsViewable|IsUnMapped
  wait_until 5 in_state "$1" "$2" || fail "window $1 is $(map_state "$1"), expected $2"
}
shot() { sleep 0.4; import -window root "$work/$1.png"; }
check() { # check SHOT COLOURS...: logo and link colours in the box at ($bx, $by)
  local name=$1; shift
  "$PYTHON" "$here/about_shot.py" "$work/$name.png" "$bx" "$by" "$logo" "$@" || fail "screenshot $name"
}
link_centre() { # link_centre N: a point on cwHyperLinkN
  local at=(0 "8 92" "8 72" "168 50" "8 114" "8 136" "168 74")
  read -r lx ly <<<"${at[$1]}"
  echo $((bx + 8 + lx + 20)) $((by + 8 + ly + 7))
}

"$PINTRAVO" &
pid=$!
main=$(timeout 20 xdotool search --sync --onlyvisible --name "^$PINTRAVO_TITLE\$" | head -1)
[[ -n "$main" ]] || fail "the main window did not come up"
read -r mx my < <(origin "$main")
open_box() {
  xdotool mousemove $((mx + 320 + 48)) $((my + 8 + 24)) click 1 # 关于软件
  box=$(timeout 10 xdotool search --sync --onlyvisible --name '^关于本软件$' | head -1)
  [[ -n "$box" ]] || fail "the About box did not come up"
  wait_state "$box" IsViewable
  read -r bx by < <(origin "$box")
}

# First showing: centred, only the close box asked of the window manager.
open_box
read -r width height < <(xwininfo -id "$box" | awk '/ Width:/{w=$2} / Height:/{h=$2} END{print w, h}')
# The frame, as the window manager draws it, has the designed outer size and is
# centred on the 1024 x 768 desktop.
read -r left right top bottom < <(xprop -id "$box" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
[[ "$((width + left + right)) $((height + top + bottom))" == "306 207" ]] ||
  fail "outer size is $((width + left + right)) x $((height + top + bottom))"
[[ "$((bx - left)),$((by - top))" == "$(((1024 - 306) / 2)),$(((768 - 207) / 2))" ]] ||
  fail "frame at $((bx - left)),$((by - top)) is not centred"
read -r _ functions decorations _ < <(xprop -id "$box" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g')
(( (functions & 0x18) == 0 && (functions & 0x20) && (functions & 0x02) )) ||
  fail "window functions $functions: want close and resize, no minimise or maximise"
(( (decorations & 0x60) == 0 && (decorations & 0x10) )) ||
  fail "decorations $decorations: want the window menu, no minimise or maximise box"
xdotool mousemove 5 5
shot first
check first blue blue blue blue blue blue

# Hover: red under the pointer only.
xdotool mousemove $(link_centre 3)
shot hover
check hover blue blue red blue blue blue

# The left press opens, before the release.
xdotool mousemove $(link_centre 4) mousedown 1
wait_opened 1
xdotool mouseup 1
[[ $(sed -n 1p "$work/opened") == "$main_url" ]] || fail "cwHyperLink4 opened $(sed -n 1p "$work/opened")"

# A double click opens once, a further click again; a right click nothing.
xdotool mousemove $(link_centre 5) click --repeat 2 --delay 80 1
sleep 1
[[ $(opened) -eq 2 ]] || fail "a double click opened $(( $(opened) - 1 )) times"
[[ $(sed -n 2p "$work/opened") == "$second_url" ]] || fail "cwHyperLink5 opened $(sed -n 2p "$work/opened")"
sleep 0.6
xdotool click 1
wait_opened 3
xdotool mousemove $(link_centre 2) click 3
sleep 1
[[ $(opened) -eq 3 ]] || fail "a right click opened an address"
xdotool mousemove 5 5
shot pressed
check pressed blue blue blue fuchsia fuchsia blue

# Enter and Escape do nothing.
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
for key in Escape Return KP_Enter; do xdotool key "$key"; done
sleep 0.5
[[ $(map_state "$box") == IsViewable ]] || fail "a key closed the box"

# Moved, closed with the glyph, shown again where it was.
xdotool windowmove --sync "$box" 120 90 || true
sleep 0.4
read -r moved_x moved_y < <(origin "$box")
(( moved_x != bx || moved_y != by )) || fail "the box did not move"
bx=$moved_x by=$moved_y
xdotool mousemove $((bx + 8 + 232 + 16)) $((by + 8 + 120 + 16)) click 1
wait_state "$box" IsUnMapped
open_box
[[ "$bx $by" == "$moved_x $moved_y" ]] || fail "shown again at $bx,$by, left at $moved_x,$moved_y"
xdotool mousemove 5 5
shot again
check again blue blue blue fuchsia fuchsia blue

# The window manager's close (Alt+F4) closes it too, and the main window goes
# on; a link under the pointer at that moment is not red when the box is back.
xdotool mousemove $(link_centre 6)
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
xdotool key alt+F4
wait_state "$box" IsUnMapped
open_box
shot closed_over_link
check closed_over_link blue blue blue fuchsia fuchsia blue
xdotool mousemove $((bx + 8 + 232 + 16)) $((by + 8 + 120 + 16)) click 1
wait_state "$box" IsUnMapped
kill -0 "$pid" || fail "the program ended"
echo "about.sh: passed"
