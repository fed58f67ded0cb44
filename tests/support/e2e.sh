# Shared steps of the end-to-end scripts that drive the program's windows. A
# script sources it first thing, and from then on runs on an X server of its
# own with openbox (E2E_SCREEN, 1024x768x24 unless the script sets another;
# E2E_XVFB_OPTIONS such as --tray), with a session bus of its own when E2E_BUS
# is set; its failures start with `name` (the script's own unless it sets
# one). Needs PINTRAVO, and PYTHON for the pixel checks.
source "$(dirname "${BASH_SOURCE[0]}")/script.sh"
read -r -a xvfb_options <<< "${E2E_XVFB_OPTIONS:-}"
on_own_xvfb --wm --screen "${E2E_SCREEN:-1024x768x24}" "${xvfb_options[@]}" -- "$@"
[[ -n "${E2E_BUS:-}" ]] && on_own_bus -- "$@"
name=${name:-$(basename "$0" .sh)}

work=$(mktemp -d)
program=
cleanup() {
  [[ -n "$program" ]] && kill "$program" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
source "$TESTS_DIR/support/e2e-steps.sh"

shot() { import -window root "$1"; }
normal() { xprop -id "$1" WM_STATE | grep -q 'window state: Normal'; }
visible_named() { xdotool search --onlyvisible --name "^$1\$"; }
client_origin() { # absolute X Y of a window's client area
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'
}
# Message boxes carry the main window's title: those other than the main window.
message_box() { visible_named "$PINTRAVO_TITLE" | grep -vx "$main"; }
no_message_box() { ! message_box; }
picker_gone() { ! visible_named "捕捉屏幕画面"; }

# Whether the program's clipboard keeper (a copy of the program serving the
# copied picture after the program ended) runs on this X server; other tests
# run theirs on servers of their own.
keeper_runs() {
  local pid
  for pid in $(pgrep -f -- "--keep-clipboard" || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && return 0
  done
  return 1
}

# The desktop shows a 1024 x 768 picture whose pixels all differ from their
# neighbours: $work/background.png. Checked on the screen to the row HEIGHT
# (768; less where a tray's panel covers the bottom).
show_background() {
  check background "$work/background.png" 1024 768
  display -window root "$work/background.png" || true # says 1 even when it worked
  shot "$work/root.png"
  check same "$work/root.png" 0 0 "$work/background.png" 0 0 1024 "${1:-768}" || fail "the background did not take"
}

# Starts the program; sets program, main (its window) and wx, wy (the window's
# client area on the screen). Its output goes to PROGRAM_LOG when that is set.
start_program() {
  "$PINTRAVO" 2>"${PROGRAM_LOG:-/dev/stderr}" &
  program=$!
  wait_until 10 visible_named "$PINTRAVO_TITLE" || fail "the main window did not appear"
  main=$(visible_named "$PINTRAVO_TITLE" | head -1)
  sleep "${SETTLE_SECONDS:-0.5}"
  read -r wx wy < <(client_origin "$main")
}

# click_button N: the command bar's Nth button (1 capture, 2 save, 3 clipboard,
# 4 about, 5 exit), at the centre of its place in the bar.
click_button() {
  local left=(0 8 112 216 320 424)
  xdotool mousemove $((wx + ${left[$1]} + 48)) $((wy + 32)) click 1
}

# capture X1 Y1 X2 Y2: the capture command, and a drag over the frozen screen.
# Sets ix, iy: where the main picture shows on the screen.
capture() {
  click_button 1
  pick_region "$@"
}

# pick_region X1 Y1 X2 Y2: once the capture command has started (by its
# button, or from outside the window), a drag over the frozen screen; sets
# main, ix, iy as capture does.
pick_region() {
  wait_until 10 visible_named "捕捉屏幕画面" || fail "the picker did not appear"
  sleep 0.5
  xdotool mousemove "$1" "$2" mousedown 1 mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2)) mousemove "$3" "$4" mouseup 1
  wait_until 10 picker_gone || fail "the picker did not close"
  wait_until 10 visible_named "$PINTRAVO_TITLE" || fail "the main window did not come back"
  main=$(visible_named "$PINTRAVO_TITLE" | head -1) # a first start's window is made by the capture
  xdotool mousemove 5 5 # no tool tip over the picture
  sleep 0.5
  read -r wx wy < <(client_origin "$main")
  # The main picture sits at 2,2 of the picture panel, below the 65-pixel button bar.
  ix=$((wx + 2)) iy=$((wy + 67))
}

# Answers the program's message box (titled like the main window) with Return.
answer_box() {
  wait_until 10 message_box || fail "no message box"
  local box
  box=$(message_box | head -1)
  xdotool windowactivate --sync "$box" key Return
  wait_until 10 no_message_box || fail "the message box did not close"
}
