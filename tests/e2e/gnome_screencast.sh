#!/bin/bash
# The capture through one frame of GNOME's screen cast, GNOME's default source
# (Qt on its Wayland platform), in a headless GNOME Shell, at scale E2E_SCALE
# (1; gnome_screencast_scaled.sh runs it at 2):
# - the first capture shows GNOME's "Screen Share" dialog; cancelled, the
#   capture ends as a refused one (the error box, no picker, the main window
#   back) and no token is kept;
# - the next asks again; answered, the picker shows the frozen wallpaper and
#   the main window exactly the dragged region, with no pointer where the
#   pointer was (on the dialog's Share button);
# - a later capture starts with the kept token: no dialog, exact pixels, no
#   pointer over the capture button it was pressed on;
# - the token revoked in the permission store: asked again, and a new token;
# - no picture file is left anywhere in the home folder.
set -euo pipefail

source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e-gnome.sh"

token_file=$HOME/.local/state/$PINTRAVO_APP_ID/screencast-restore-token

source "$TESTS_DIR/support/gnome-screen-share.sh"
answer_dialog() {
  "$1" || fail "the dialog could not be answered"
  wait_until 10 dialog_gone || fail "the dialog did not close after $2"
}
# The picker, while GNOME's dialog never shows.
picker_without_dialog() {
  dialog_shown && { touch "$work/asked"; return 0; }
  picker_shown
}
# check_region X Y WHAT: a capture of 300 x 220 (scaled) around X,Y (moved
# onto the monitor, below the top bar), the drag made once the picker shows,
# and the main window showing exactly those pixels of the wallpaper.
check_region() {
  local w=$((300 * scale)) h=$((220 * scale))
  set -- $(($1 < 0 ? 0 : $1)) $(($2 < top_bar ? top_bar : $2)) "$3"
  drag_over_picker "$1" "$2" $(($1 + w)) $(($2 + h))
  wait_until 10 shows "$w" "$h" "$ix" "$iy" "$1" "$2" \
    || fail "$3: the main window does not show the dragged region (or a pointer is in it)"
}

show_wallpaper
start_program

# Cancelled: refused, nothing kept.
click_button 1
wait_until 20 dialog_shown || fail "the first capture did not show GNOME's dialog"
picker_shown && fail "the picker showed before the dialog was answered"
answer_dialog cancel_dialog Cancel
wait_until 10 message_box || fail "no error box once the dialog was cancelled"
picker_gone || fail "the picker showed after the dialog was cancelled"
answer_box
main_window_shown || fail "the main window is not back after the cancelled dialog"
[[ ! -e "$token_file" ]] || fail "a token was kept though the dialog was cancelled"
locate_main_window

# Asked again, answered. The pointer rests on the Share button's place.
click_button 1
wait_until 20 dialog_shown || fail "the capture after a cancelled one did not ask again"
read -r cx cy < <(dialog_centre)
answer_dialog share_monitor Share
check_region $((cx + dialog_share_x * scale - 150 * scale)) $((cy + dialog_buttons_y * scale - 110 * scale)) "first capture"
[[ -s "$token_file" ]] || fail "no token kept after the dialog was answered"
first_token=$(cat "$token_file")

# Later: the token, no dialog. The pointer rests on the capture button.
rm -f "$work/asked"
bx=$((wx + 56 * ui)) by=$((wy + 32 * ui))
click_button 1
wait_until 20 picker_without_dialog || fail "the later capture showed no picker"
[[ ! -e "$work/asked" ]] || fail "the later capture asked again despite the kept token"
check_region $((bx - 150 * scale)) $((by - 110 * scale)) "later capture"

# The token revoked: asked again, and the answer's token kept instead.
revoke_screencast_token "$first_token"
click_button 1
wait_until 20 dialog_shown || fail "the capture after the token was revoked did not ask again"
read -r cx cy < <(dialog_centre)
answer_dialog share_monitor Share
check_region $((cx + dialog_share_x * scale - 150 * scale)) $((cy + dialog_buttons_y * scale - 110 * scale)) "capture after revoking"
[[ -s "$token_file" && $(cat "$token_file") != "$first_token" ]] || fail "the revoked token was not replaced"

exit_program
left=$(pictures_left)
[[ -z "$left" ]] || fail "pictures left behind in the home folder: $left"
echo "$name: passed"
