#!/bin/bash
# The capture through one frame of KWin's screen cast, forced with
# PINTRAVO_SCREEN_SOURCE=screencast (KDE Plasma's default is KWin's own
# screenshot), in a headless KWin with the desktop portal and its KDE backend:
# - the first capture shows KDE's "Screen Sharing" dialog; cancelled, the
#   capture ends as a refused one (the error box, no picker, the main window
#   back) and no token is kept;
# - the next asks again; answered, the desktop's token is kept;
# - a later capture starts with the kept token and asks nobody;
# - the token revoked in the permission store: asked again, and, cancelled,
#   nothing kept;
# - no picture file is left anywhere in the home folder;
# - the portal was offered no global shortcuts (System Settings never opened).
# KWin 5.27 sends a monitor's cast frames only as its DRM backend presents
# them, and a headless KWin (a virtual output) presents none: each answered
# capture here must end in the error box that says no frame came, with the
# main window back. The pixels of a cast are checked under GNOME
# (gnome_screencast.sh).
set -euo pipefail

export PINTRAVO_SCREEN_SOURCE=screencast
E2E_KDE_OPTIONS=--portal
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e-kde.sh"
source "$TESTS_DIR/support/kde-screen-share.sh"

token_file=$HOME/.local/state/$PINTRAVO_APP_ID/screencast-restore-token
answer_dialog() {
  "$1" || fail "the dialog could not be answered"
  wait_until 10 dialog_gone || fail "the dialog did not close after $2"
}
# The capture ended without a picture: the error box (answered), no picker,
# the main window back.
ended_without_picture() {
  wait_until 20 message_box || fail "$1: no error box"
  picker_gone || fail "$1: the picker showed"
  answer_box
  main_window_shown || fail "$1: the main window is not back"
  locate_main_window
}
# A capture that never shows the dialog ends (in this KWin) in the error box.
box_without_dialog() {
  dialog_shown && { touch "$work/asked"; return 1; }
  message_box
}

show_wallpaper
start_program

# Cancelled: refused, nothing kept.
click_button 1
wait_until 20 dialog_shown || fail "the first capture did not show KDE's dialog"
answer_dialog cancel_dialog Cancel
ended_without_picture "the cancelled dialog"
[[ ! -e "$token_file" ]] || fail "a token was kept though the dialog was cancelled"

# Asked again, answered: the token kept.
# On a busy machine Plasma 5.27's portal backend at times loses its Wayland
# connection ("Bad file descriptor") as Share is pressed, and dies: the portal
# answers the request with response 2 and the program rightly shows its error
# box. A new backend serves the next request (KDE's crash handler starts one,
# or the bus does), so the step is taken again, but only where the backend that
# showed the dialog is no longer the one running.
portal_backend() { pgrep -n -u "$(id -u)" -f 'libexec/xdg-desktop-portal-kde$'; }
for attempt in 1 2 3; do
  click_button 1
  wait_until 20 dialog_shown || fail "the capture after a cancelled one did not ask again"
  backend=$(portal_backend) || true
  answer_dialog share_monitor Share
  ended_without_picture "the answered dialog"
  [[ -s "$token_file" ]] && break
  [[ -n "$backend" && $(portal_backend) != "$backend" ]] ||
    fail "no token kept after the dialog was answered"
  echo "$name: KDE's portal backend died as Share was pressed (attempt $attempt); asking again" >&2
done
[[ -s "$token_file" ]] || fail "no token kept: KDE's portal backend died at each Share"
first_token=$(cat "$token_file")

# Later: the kept token, no dialog.
rm -f "$work/asked"
click_button 1
wait_until 20 box_without_dialog || true
[[ ! -e "$work/asked" ]] || fail "the later capture asked again despite the kept token"
ended_without_picture "the later capture"

# The token revoked: asked again. (Cancelled: KDE's portal backend of Plasma
# 5.27 was seen to crash here at times when a third dialog in one session was
# answered with Share.)
revoke_screencast_token "$first_token"
click_button 1
wait_until 20 dialog_shown || fail "the capture after the token was revoked did not ask again"
answer_dialog cancel_dialog Cancel
ended_without_picture "the capture after revoking"
[[ ! -e "$token_file" ]] || fail "the revoked token is still kept after the dialog was cancelled"

# Plasma 5's portal answers BindShortcuts by opening System Settings' shortcuts
# page (which binds nothing): the program, started many seconds ago, offered it
# no shortcuts.
windows=$(gdbus call --session --dest org.kde.KWin --object-path /WindowsRunner --method org.kde.krunner1.Match window) &&
  [[ $windows == *"$PINTRAVO_TITLE"* ]] || fail "KWin did not list the program's windows"
[[ $windows != *"System Settings"* ]] || fail "System Settings opened: the program offered its shortcuts to Plasma 5's portal"

exit_program
left=$(find "$HOME" -type f \( -iname '*.png' -o -iname '*.jpg' \) -newer "$work/wallpaper.png" 2>/dev/null)
[[ -z "$left" ]] || fail "pictures left behind in the home folder: $left"
echo "$name: passed"
