#!/bin/bash
# The capture from end to end in a GNOME session through the screenshot
# portal (headless GNOME Shell, the permission granted ahead), at scale
# E2E_SCALE (1; gnome_capture_scaled.sh runs it at 2). The portal is GNOME's
# fallback for when its screen cast gives no picture (gnome_screencast.sh
# tests that default), so PINTRAVO_SCREEN_SOURCE=portal keeps it on that route:
# - Qt on its Wayland platform: "抓取屏幕", a drag over the frozen known
#   wallpaper, and the main window back showing exactly the dragged region;
#   "到剪贴板", and the clipboard holds that region;
# - Qt on XWayland: two captures, each exact, and the main window back where
#   it was each time;
# - the permission taken back: the capture command shows the error box and
#   the main window comes back;
# - no picture that the portal wrote is left in the home folder.
set -euo pipefail

E2E_GNOME_OPTIONS="--permission yes"
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e-gnome.sh"

export PINTRAVO_SCREEN_SOURCE=portal

show_wallpaper

# Qt on Wayland.
start_program
capture $((501 * scale)) $((401 * scale)) $((201 * scale)) $((151 * scale))
wait_until 10 shows $((300 * scale)) $((250 * scale)) "$ix" "$iy" $((201 * scale)) $((151 * scale)) \
  || fail "the main window does not show the dragged region (Wayland, scale $scale)"
click_button 3
# Mutter offers no data control: wl-paste reads the clipboard through a
# window of its own, which the Shell gives the keyboard focus for a moment.
clipboard_holds_region() {
  wl-paste --type image/png >"$work/clipboard.png" \
    && check same "$work/clipboard.png" 0 0 "$work/wallpaper.png" $((201 * scale)) $((151 * scale)) $((300 * scale)) $((250 * scale))
}
wait_until 10 clipboard_holds_region || fail "the clipboard does not hold the dragged region"
answer_box
exit_program

# Qt on XWayland.
qt_on_xwayland
start_program
# Its windows are not scaled: a region that fits its picture panel.
left=$((401 * scale)) top=$((301 * scale)) w=$((250 * ui)) h=$((180 * ui))
for round in 1 2; do
  before="$wx,$wy"
  capture "$left" "$top" $((left + w)) $((top + h))
  wait_until 10 shows "$w" "$h" "$ix" "$iy" "$left" "$top" || fail "the main window does not show the dragged region (XWayland, capture $round)"
  [[ "$wx,$wy" == "$before" ]] || fail "the main window came back at $wx,$wy instead of $before (capture $round)"
done

# The permission taken back.
shell_says permission no
click_button 1
wait_until 10 message_box || fail "no error box once the permission was taken back"
picker_gone || fail "the picker showed without a picture"
answer_box
main_window_shown || fail "the main window is not back after the error box"
locate_main_window
exit_program

left=$(pictures_left)
[[ -z "$left" ]] || fail "pictures left behind in the home folder: $left"
echo "$name: passed"
