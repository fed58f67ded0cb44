# Shared steps of the end-to-end scripts that drive the program under a
# Wayland compositor. A script sources it first thing, and from then on runs
# under a headless sway of its own with wayvnc's virtual pointer and keyboard
# (with-sway.sh --vnc, and E2E_SWAY_OPTIONS such as --xwayland or --dbus),
# output E2E_OUTPUT (1024x768) at scale E2E_SCALE (1); its failures start with
# `name`. Positions are the output's device pixels unless said otherwise.
# Needs PINTRAVO, and PYTHON for the pixel checks.
source "$(dirname "${BASH_SOURCE[0]}")/script.sh"
read -r -a sway_options <<< "${E2E_SWAY_OPTIONS:-}"
on_own_sway --vnc --output "${E2E_OUTPUT:-1024x768}" --scale "${E2E_SCALE:-1}" "${sway_options[@]}" -- "$@"
name=${name:-$(basename "$0" .sh)}
scale=${E2E_SCALE:-1}
output=${E2E_OUTPUT:-1024x768}
width=${output%x*} height=${output#*x}

work=$(mktemp -d)
program=
wallpaper=
cleanup() {
  [[ -n "$program" ]] && kill "$program" 2>/dev/null
  [[ -n "$wallpaper" ]] && kill "$wallpaper" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
source "$TESTS_DIR/support/e2e-steps.sh"

shot() { grim "$1"; }
input() { "$PYTHON" "$TESTS_DIR/support/rfb_pointer.py" "$WAYVNC_SOCKET" "$@"; }
# sway draws the pointer into the screen: out of the way in the lower right corner.
park_pointer() { input move $((width - 1)) $((height - 1)); }
# The windows titled $1 that show, one a line: their place and size in the
# desktop's logical pixels (x y width height).
windows_titled() {
  swaymsg -t get_tree | jq -r --arg title "$1" \
    '.. | objects | select(has("pid") and .name == $title and .visible) | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)"'
}
main_window_shown() { [[ -n $(windows_titled "$PINTRAVO_TITLE") ]]; }
# Message boxes carry the main window's title too: the main window and one more.
message_box() { [[ $(windows_titled "$PINTRAVO_TITLE" | wc -l) -ge 2 ]]; }
no_message_box() { [[ $(windows_titled "$PINTRAVO_TITLE" | wc -l) -eq 1 ]]; }
picker_shown() { [[ -n $(windows_titled "捕捉屏幕画面") ]]; }
picker_gone() { ! picker_shown; }
# shows W H X Y BX BY: the screen shows the wallpaper's W x H area at BX,BY at X,Y.
shows() {
  shot "$work/now.png" && check same "$work/now.png" "$3" "$4" "$work/wallpaper.png" "$5" "$6" "$1" "$2"
}

# The wallpaper is a picture whose pixels all differ from their neighbours,
# one picture pixel per device pixel: $work/wallpaper.png.
show_wallpaper() {
  check background "$work/wallpaper.png" "$width" "$height"
  swaybg -i "$work/wallpaper.png" -m center >"$work/swaybg.log" 2>&1 &
  wallpaper=$!
  park_pointer
  wait_until 10 shows "$width" 100 0 0 0 0 || fail "the wallpaper did not show"
}

# Starts the program; sets program, and wx, wy: the main window's client area
# in device pixels.
start_program() {
  "$PINTRAVO" 2>"${PROGRAM_LOG:-/dev/stderr}" &
  program=$!
  wait_until 10 main_window_shown || fail "the main window did not appear"
  locate_main_window
}
locate_main_window() {
  local x y
  read -r x y _ < <(windows_titled "$PINTRAVO_TITLE" | head -1)
  wx=$((x * scale)) wy=$((y * scale))
}

# click_button N: the command bar's Nth button (1 capture, 2 save, 3 clipboard,
# 4 about, 5 exit), at the centre of its place in the bar.
click_button() {
  local left=(0 8 112 216 320 424)
  input click $((wx + (${left[$1]} + 48) * scale)) $((wy + 32 * scale))
}

# capture X1 Y1 X2 Y2: the capture command, and a drag with the left button
# from X1,Y1 to X2,Y2 over the frozen screen. Sets ix, iy: where the main
# picture shows on the screen.
capture() {
  local left=$(($1 < $3 ? $1 : $3)) top=$(($2 < $4 ? $2 : $4))
  local w=$(($1 - $3)) h=$(($2 - $4))
  w=${w#-} h=${h#-}
  click_button 1
  wait_until 10 picker_shown || fail "the picker did not appear"
  wait_until 10 shows "$w" "$h" "$left" "$top" "$left" "$top" || fail "the picker does not show the frozen screen"
  input drag "$1" "$2" "$3" "$4"
  wait_until 10 picker_gone || fail "the picker did not close"
  wait_until 10 main_window_shown || fail "the main window did not come back"
  park_pointer
  locate_main_window
  # The main picture sits at 2,2 of the picture panel, below the 65-pixel button bar.
  ix=$((wx + 2 * scale)) iy=$((wy + 67 * scale))
}

# Answers the program's message box with Return on the virtual keyboard.
answer_box() {
  wait_until 10 message_box || fail "no message box"
  input key ff0d
  wait_until 10 no_message_box || fail "the message box did not close"
}
