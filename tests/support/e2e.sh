# Shared steps of the end-to-end scripts, sourced by them on their own X server
# (with openbox). Needs PINTRAVO, PYTHON and TESTS_DIR; the script sets `name`.

work=$(mktemp -d)
program=
cleanup() {
  [[ -n "$program" ]] && kill "$program" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

check() { "$PYTHON" "$TESTS_DIR/support/picture_check.py" "$@"; }
fail() { echo "$name: $*" >&2; exit 1; }
shot() { import -window root "$1"; }
until_true() { # until_true <what failed> <command...>: up to 10 s
  local what=$1; shift
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "$what"
}
normal() { xprop -id "$1" WM_STATE | grep -q 'window state: Normal'; }
visible_named() { xdotool search --onlyvisible --name "^$1\$"; }
client_origin() { # absolute X Y of a window's client area
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'
}

# The desktop shows a 1024 x 768 picture whose pixels all differ from their
# neighbours: $work/background.png.
show_background() {
  check background "$work/background.png" 1024 768
  display -window root "$work/background.png" || true # says 1 even when it worked
  shot "$work/root.png"
  check same "$work/root.png" 0 0 "$work/background.png" 0 0 1024 768 || fail "the background did not take"
}

# Starts the program; sets program, main (its window) and wx, wy (the window's
# client area on the screen).
start_program() {
  "$PINTRAVO" &
  program=$!
  until_true "the main window did not appear" visible_named "Pintravo V2.0"
  main=$(visible_named "Pintravo V2.0" | head -1)
  sleep 0.5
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
  until_true "the picker did not appear" visible_named "捕捉屏幕画面"
  sleep 0.5
  xdotool mousemove "$1" "$2" mousedown 1 mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2)) mousemove "$3" "$4" mouseup 1
  until_true "the picker did not close" bash -c "! xdotool search --onlyvisible --name '^捕捉屏幕画面\$'"
  until_true "the main window did not come back" visible_named "Pintravo V2.0"
  xdotool mousemove 5 5 # no tool tip over the picture
  sleep 0.5
  read -r wx wy < <(client_origin "$main")
  # The main picture sits at 2,2 of the picture panel, below the 65-pixel button bar.
  ix=$((wx + 2)) iy=$((wy + 67))
}

# Answers the program's message box (titled like the main window) with Return.
answer_box() {
  until_true "no message box" bash -c "xdotool search --onlyvisible --name '^Pintravo V2.0\$' | grep -vqx $main"
  local box
  box=$(xdotool search --onlyvisible --name '^Pintravo V2.0$' | grep -vx "$main" | head -1)
  xdotool windowactivate --sync "$box" key Return
  until_true "the message box did not close" bash -c "! xdotool search --onlyvisible --name '^Pintravo V2.0\$' | grep -vqx $main"
}

# exit_program [LIMIT]: the exit button ends the program within LIMIT seconds (5).
exit_program() {
  local limit=${1:-5}
  click_button 5
  for _ in $(seq $((limit * 10))); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$program" 2>/dev/null && fail "the program did not end within $limit s of the exit button"
  wait "$program" || fail "the program ended with status $?"
  program=
}
