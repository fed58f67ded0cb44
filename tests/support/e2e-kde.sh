# Shared steps of the end-to-end scripts that drive the program in a KDE
# Plasma session (tests/e2e/kde_*.sh). A script sources it first thing, and
# from then on runs in a headless KWin of its own (with-kde.sh, and
# E2E_KDE_OPTIONS such as --xwayland or --tray), output E2E_OUTPUT (1024x768)
# at scale E2E_SCALE (1), as the session's user; its failures start with
# `name`. The pointer and keyboard are KWin's fake input (kde_input, its path
# in KDE_INPUT), the screen is read by Spectacle, KDE's own screenshot tool,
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
  [[ -n "$wallpaper" ]] && kill "$wallpaper" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
source "$TESTS_DIR/support/e2e-steps.sh"

# exit_program [LIMIT]: as e2e-steps.sh has it, but a click on the exit button
# that KWin lost (see capture) is made again.
exit_program() {
  local limit=${1:-5} try
  for try in 1 2 3; do
    # Where the window is now: KWin may have placed it anew after a capture.
    main_window_shown && locate_main_window
    click_button 5
    wait_until "$limit" program_ended && break
  done
  program_ended || fail "the program did not end within $limit s of the exit button"
  local status=0
  wait "$program" || status=$?
  program=
  [[ $status == 0 ]] || fail "the program ended with status $status"
}

# The whole output, without the pointer, at its device resolution.
# (Spectacle may wait for ever on a busy machine: it gets 20 s.)
shot() { rm -f "$1"; timeout 20 spectacle --background --nonotify --fullscreen --output "$1" >/dev/null 2>&1 && [[ -s "$1" ]]; }
input() { "$KDE_INPUT" "$@"; }
park_pointer() { input move $((width - 1)) $((height - 1)); }
# The windows titled $1 that show, one a line: their place and size in the
# desktop's logical pixels (x y width height). KWin's window search
# (/WindowsRunner) lists them, its getWindowInfo tells where they are.
windows_titled() {
  "$PYTHON" - "$1" <<'PY'
import re, subprocess, sys
def call(path, method, *args):
    return subprocess.run(["gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path", path,
                           "--method", method, *args], capture_output=True, text=True, check=True, timeout=20).stdout
title = sys.argv[1]
# The search's keyword "window" lists every window, each as (id, caption, ...).
listed = re.findall(r"\('\d+_(\{[0-9a-f-]+\})', '(.*?)', ", call("/WindowsRunner", "org.kde.krunner1.Match", "window"))
for uuid in sorted({uuid for uuid, caption in listed if caption == title}):
    info = call("/KWin", "org.kde.KWin.getWindowInfo", uuid)
    caption = re.search(r"'caption': <'(.*?)'>", info)
    if not caption or caption.group(1) != title or re.search(r"'minimized': <true>", info):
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
  # KWin lists a new window a moment before it takes input: a click or drag
  # that came too early is lost, and is made again.
  local try
  for try in 1 2 3; do
    click_button 1
    wait_until 10 picker_shown && break
    main_window_shown || break
  done
  picker_shown || fail "the picker did not appear"
  wait_until 10 shows "$w" "$h" "$left" "$top" "$left" "$top" || fail "the picker does not show the frozen screen"
  for try in 1 2 3; do
    input drag "$1" "$2" "$3" "$4"
    wait_until 5 picker_gone && break
  done
  picker_gone || fail "the picker did not close"
  wait_until 10 main_window_shown || fail "the main window did not come back"
  park_pointer
  locate_main_window
  wait_until 10 main_window_drawn || fail "the main window is not drawn"
  # The main picture sits at 2,2 of the picture panel, below the 65-pixel button bar.
  ix=$((wx + 2 * scale)) iy=$((wy + 67 * scale))
}

# Answers the program's message box with Return on the fake keyboard.
answer_box() {
  wait_until 10 message_box || fail "no message box"
  input key return
  wait_until 10 no_message_box || fail "the message box did not close"
}
