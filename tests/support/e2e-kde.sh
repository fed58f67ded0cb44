# Shared steps of the end-to-end scripts that drive the program in a KDE
# Plasma session (tests/e2e/kde_*.sh). A script sources it first thing, and
# from then on runs in a headless KWin of its own (with-kde.sh, and
# E2E_KDE_OPTIONS such as --xwayland or --tray), output E2E_OUTPUT (1024x768)
# at scale E2E_SCALE (1), as the session's user; its failures start with
# `name`. The pointer and keyboard are KWin's fake input (kde_input, its path
# in KDE_INPUT, one connection for the whole script), the screen is read by Spectacle, KDE's own screenshot tool,
# and the windows are found through KWin's D-Bus interface. KWin draws no
# window borders here, so a window's place is its client area's. Positions are
# the output's device pixels unless said otherwise. Needs PINTRAVO, KDE_INPUT,
# and PYTHON for the pixel checks.
source "$(dirname "${BASH_SOURCE[0]}")/script.sh"
read -r -a kde_options <<< "${E2E_KDE_OPTIONS:-}"
# The program's menu entry as the build makes it, with the Exec of the
# program under test: KWin hands that program its screenshots.
on_own_kde --entry "$BUILD_DIR/resources/$PINTRAVO_APP_ID.desktop" "$PINTRAVO" \
  --output "${E2E_OUTPUT:-1024x768}" --scale "${E2E_SCALE:-1}" "${kde_options[@]}" -- "$@"
name=${name:-$(basename "$0" .sh)}
scale=${E2E_SCALE:-1}
output=${E2E_OUTPUT:-1024x768}
width=${output%x*} height=${output#*x}

work=$(mktemp -d)
program=
wallpaper=
cleanup() {
  [[ -n "$program" ]] && kill "$program" 2>/dev/null
  [[ -n "${fake_input_PID:-}" ]] && kill "$fake_input_PID" 2>/dev/null
  [[ -n "$wallpaper" ]] && kill "$wallpaper" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
source "$TESTS_DIR/support/e2e-steps.sh"
source "$TESTS_DIR/support/e2e-window-steps.sh"
# KWin tells windows' places in logical pixels; Qt draws at the output's scale.
placed=$scale ui=$scale

# exit_program [LIMIT]: as e2e-steps.sh has it (kept as steps_exit_program),
# but where the window is now: KWin may have placed it anew after a capture.
eval "steps_$(declare -f exit_program)"
exit_program() {
  locate_main_window
  steps_exit_program "$@"
}

# The whole output, without the pointer, at its device resolution.
# (Spectacle may wait for ever on a busy machine: it gets 20 s.)
shot() { rm -f "$1"; timeout 20 spectacle --background --nonotify --fullscreen --output "$1" >/dev/null 2>&1 && [[ -s "$1" ]]; }
# KWin's seat has a pointer and a keyboard only while a fake-input client is
# connected; were each command a connection of its own, the program would
# drop and bind its pointer around every click and miss presses. So one
# kde_input serves the script, a command a line, answered "done".
coproc fake_input { exec "$KDE_INPUT" serve; }
read -r -t 20 answer <&"${fake_input[0]}" && [[ $answer == ready ]] || fail "kde_input did not start"
input() {
  local answer
  echo "$*" >&"${fake_input[1]}"
  read -r -t 30 answer <&"${fake_input[0]}" || fail "kde_input did not answer \"$*\""
  [[ $answer == done ]] || fail "kde_input: $answer"
}
park_pointer() { input move $((width - 1)) $((height - 1)); }
# The windows titled $1 that show (KWin numbers the second and later ones of
# a title: "$1 <2>"), one a line: their place and size in the
# desktop's logical pixels (x y width height). KWin's window search
# (/WindowsRunner) lists them, its getWindowInfo tells where they are.
windows_titled() {
  "$PYTHON" - "$1" <<'PY'
import re, subprocess, sys
def call(path, method, *args):
    return subprocess.run(["gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path", path,
                           "--method", method, *args], capture_output=True, text=True, check=True, timeout=20).stdout
title = sys.argv[1]
# KWin tells windows of one caption apart as "caption <2>", "caption <3>"...
def titled(caption):
    return re.fullmatch(re.escape(title) + r"( <\d+>)?", caption)
# The search's keyword "window" lists every window, each as (id, caption, ...).
listed = re.findall(r"\('\d+_(\{[0-9a-f-]+\})', '(.*?)', ", call("/WindowsRunner", "org.kde.krunner1.Match", "window"))
for uuid in sorted({uuid for uuid, caption in listed if titled(caption)}):
    info = call("/KWin", "org.kde.KWin.getWindowInfo", uuid)
    caption = re.search(r"'caption': <'(.*?)'>", info)
    if not caption or not titled(caption.group(1)) or re.search(r"'minimized': <true>", info):
        continue
    place = [re.search(r"'%s': <([-0-9.]+)>" % key, info) for key in ("x", "y", "width", "height")]
    if all(place):
        print(*(round(float(value.group(1))) for value in place))
PY
}
main_window_shown() { [[ -n $(windows_titled "$PINTRAVO_TITLE") ]]; }
# Message boxes carry the main window's title too: the main window and one more.
message_box() { [[ $(windows_titled "$PINTRAVO_TITLE" | wc -l) -ge 2 ]]; }
no_message_box() { [[ $(windows_titled "$PINTRAVO_TITLE" | wc -l) -eq 1 ]]; }
# KRunner lists no toolbar windows, the type the picker takes on X: on
# XWayland the X server is asked as well.
picker_shown() {
  [[ -n $(windows_titled "捕捉屏幕画面") ]] ||
    { [[ -n ${DISPLAY:-} ]] && xdotool search --onlyvisible --name '^捕捉屏幕画面$' >/dev/null 2>&1; }
}
picker_gone() { ! picker_shown; }
# shows W H X Y BX BY: the screen shows the wallpaper's W x H area at BX,BY at X,Y.
shows() {
  shot "$work/now.png" && check same "$work/now.png" "$3" "$4" "$work/wallpaper.png" "$5" "$6" "$1" "$2"
}

# The wallpaper is a picture whose pixels all differ from their neighbours,
# one picture pixel per device pixel: $work/wallpaper.png. swaybg shows it on
# KWin's layer shell.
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
  # (Its standard error is inherited: the session's user may not open the
  # caller's /dev/stderr.)
  if [[ -n "${PROGRAM_LOG:-}" ]]; then "$PINTRAVO" 2>"$PROGRAM_LOG" & else "$PINTRAVO" & fi
  program=$!
  wait_until 10 main_window_shown || fail "the main window did not appear"
  locate_main_window
  # KWin lists the window before it has taken its first frame.
  wait_until 10 main_window_drawn || fail "the main window is not drawn"
}
# The main window covers the wallpaper at the capture button.
main_window_drawn() { ! shows 40 20 $((wx + 40 * scale)) $((wy + 20 * scale)) $((wx + 40 * scale)) $((wy + 20 * scale)); }
main_window_ready() { main_window_drawn; }

# Answers the program's message box with Return on the fake keyboard.
# answer_box plain BEFORE: only a box without the error icon (red) will do;
# BEFORE is a shot from before the box, to see when it has been drawn.
answer_box() {
  wait_until 10 message_box || fail "no message box"
  if [[ ${1:-} == plain ]]; then
    local x y w h
    # The box is the smaller of the two windows of the title.
    read -r x y w h < <(windows_titled "$PINTRAVO_TITLE" | sort -k3,3n | head -1)
    x=$((x * scale)) y=$((y * scale)) w=$((w * scale)) h=$((h * scale))
    box_drawn() { shot "$work/box.png" && ! check same "$work/box.png" "$x" "$y" "$2" "$x" "$y" "$w" "$h"; }
    wait_until 10 box_drawn "$@" || fail "the message box is not drawn"
    check no_red "$work/box.png" "$x" "$y" "$w" "$h" || fail "the message box is an error box"
  fi
  input key return
  wait_until 10 no_message_box || fail "the message box did not close"
}
