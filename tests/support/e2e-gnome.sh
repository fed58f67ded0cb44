# Shared steps of the end-to-end scripts that drive the program in a GNOME
# session. A script sources it first thing, and from then on runs in a
# headless GNOME Shell of its own (with-gnome.sh --input, XWayland, and
# E2E_GNOME_OPTIONS such as --permission yes), monitor E2E_OUTPUT (1280x800) at
# scale E2E_SCALE (1); its failures start with `name`. The session's user runs
# the script and the program. Positions are the monitor's device pixels, which
# is what Mutter lays its windows out in. Needs PINTRAVO, and PYTHON for the
# pixel checks.
#
# The program runs with Qt on its Wayland platform, or on XWayland after
# `qt_on_xwayland`. The Shell's top bar stays over the top of the wallpaper.
source "$(dirname "${BASH_SOURCE[0]}")/script.sh"
read -r -a gnome_options <<< "${E2E_GNOME_OPTIONS:-}"
on_own_gnome --input --xwayland --output "${E2E_OUTPUT:-1280x800}" --scale "${E2E_SCALE:-1}" "${gnome_options[@]}" -- "$@"
name=${name:-$(basename "$0" .sh)}
scale=${E2E_SCALE:-1}
output=${E2E_OUTPUT:-1280x800}
width=${output%x*} height=${output#*x}

work=$(mktemp -d)
program=
cleanup() {
  [[ -n "$program" ]] && kill "$program" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
source "$TESTS_DIR/support/e2e-steps.sh"
source "$TESTS_DIR/support/e2e-window-steps.sh"
export QT_QPA_PLATFORM=wayland
# Device pixels per pixel of the program's windows: Qt on Wayland draws at the
# monitor's scale; X windows are drawn one to one (Mutter's usual layout).
ui=$scale
placed=1 # windows_titled tells device pixels

qt_on_xwayland() { export QT_QPA_PLATFORM=xcb; ui=1; }
shell_says() { "$PYTHON" "$TESTS_DIR/support/gnome_shell.py" "$@"; }
shot() { shell_says screenshot "$1"; }
input() { "$PYTHON" "$TESTS_DIR/support/mutter_input.py" "$MUTTER_INPUT_SOCKET" "$@"; }
# Away from the top-left hot corner, which opens the overview, and from the
# windows; the Shell's screenshots leave the pointer out.
park_pointer() { input move $((width - 1)) $((height - 1)); }
# Qt draws the frame of its Wayland windows itself, inside the window's own
# surface: the client area lies that far in (Qt 6.4's frame, in logical pixels).
wayland_frame_left=3 wayland_frame_top=30
# The windows titled $1 that show, one a line: their client area in device
# pixels and whether it has the focus (x y width height focused).
windows_titled() {
  local x y w h kind focused title
  shell_says windows | while IFS=$'\t' read -r place title; do
    [[ "$title" == "$1" ]] || continue
    read -r x y w h kind focused <<<"$place"
    if [[ $kind == wayland ]]; then
      x=$((x + wayland_frame_left * scale)) y=$((y + wayland_frame_top * scale))
      w=$((w - 2 * wayland_frame_left * scale)) h=$((h - (wayland_frame_top + wayland_frame_left) * scale))
    fi
    echo "$x $y $w $h $focused"
  done
}
main_window_shown() { [[ -n $(windows_titled "$PINTRAVO_TITLE") ]]; }
# The Shell gives a new window the focus: before that, a click may only focus it.
main_window_focused() { [[ $(windows_titled "$PINTRAVO_TITLE" | head -1) == *" 1" ]]; }
main_window_ready() { main_window_focused; }
# Message boxes carry the main window's title too: the main window and one more.
message_box() { [[ $(windows_titled "$PINTRAVO_TITLE" | wc -l) -ge 2 ]]; }
no_message_box() { [[ $(windows_titled "$PINTRAVO_TITLE" | wc -l) -eq 1 ]]; }
picker_shown() { [[ -n $(windows_titled "捕捉屏幕画面") ]]; }
picker_gone() { ! picker_shown; }
# shows W H X Y BX BY: the screen shows the wallpaper's W x H area at BX,BY at X,Y.
shows() {
  shot "$work/now.png" && check same "$work/now.png" "$3" "$4" "$work/wallpaper.png" "$5" "$6" "$1" "$2"
}
# Below the Shell's top bar.
top_bar=$((32 * scale))

# The wallpaper is a picture whose pixels all differ from their neighbours,
# one picture pixel per device pixel: $work/wallpaper.png.
show_wallpaper() {
  check background "$work/wallpaper.png" "$width" "$height"
  gsettings set org.gnome.desktop.background picture-options zoom
  gsettings set org.gnome.desktop.background picture-uri "file://$work/wallpaper.png"
  gsettings set org.gnome.desktop.background picture-uri-dark "file://$work/wallpaper.png"
  park_pointer
  wait_until 20 shows "$width" $((height - top_bar)) 0 "$top_bar" 0 "$top_bar" || fail "the wallpaper did not show"
}

# Starts the program; sets program, and wx, wy: the main window's client area
# in device pixels.
start_program() {
  # The session's user may not open the caller's stderr anew (/dev/stderr).
  if [[ -n "${PROGRAM_LOG:-}" ]]; then
    "$PINTRAVO" "$@" 2>"$PROGRAM_LOG" &
  else
    "$PINTRAVO" "$@" &
  fi
  program=$!
  wait_until 20 main_window_shown || fail "the main window did not appear"
  wait_until 10 main_window_focused || fail "the main window did not get the focus"
  locate_main_window
}

# Answers the program's message box with Return on the keyboard.
answer_box() {
  wait_until 10 message_box || fail "no message box"
  input key ff0d
  wait_until 10 no_message_box || fail "the message box did not close"
}

# The PNG files in the session's home (where the screenshot portal writes),
# one a line.
pictures_left() { find "$HOME" -name '*.png' -newer "$work/wallpaper.png" 2>/dev/null; }
