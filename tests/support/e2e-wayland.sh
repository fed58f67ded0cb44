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
source "$TESTS_DIR/support/e2e-window-steps.sh"
# sway tells windows' places in logical pixels; Qt draws at the output's scale.
placed=$scale ui=$scale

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
main_window_ready() { true; }

# Answers the program's message box with Return on the virtual keyboard.
answer_box() {
  wait_until 10 message_box || fail "no message box"
  input key ff0d
  wait_until 10 no_message_box || fail "the message box did not close"
}
