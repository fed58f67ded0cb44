#!/bin/bash
# The tray icon of the real program with a window manager and a tray host: it
# docks, shows its tip, its menu opens on a right click, the menu entries and the left click
# hide and show the main window, a double click shows it once, and the window
# manager's minimise hides the program to the tray; the menu stays open when
# the focus moves while it is open.
set -euo pipefail
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/script.sh"
on_own_xvfb --wm --tray -- "$@"
source "$TESTS_DIR/support/tray-session.sh"

start_pintravo
[[ -n "$MAIN" ]] && wait_until 10 is_shown "$MAIN" || fail "the main window did not show"
home=$(position "$MAIN")

# Resting on the icon shows the tip in the desktop's colours (the program's
# own hints are lime).
xdotool mousemove --window "$ICON" 10 10 sleep 0.2 mousemove --window "$ICON" 12 12
wait_until 5 find_tip || fail "no tip showed over the icon"
find_tip; tip=$MENU
read -r _ _ tip_width _ < <(MENU=$tip menu_geometry)
(( tip_width > 40 )) || fail "the tip is only $tip_width pixels wide"
[[ "$(lime_pixels "$tip")" == 0 ]] || fail "the tray tip is drawn in the program's hint colour"
xdotool mousemove 0 0

# Shown: N1 off, N2 on, N3 on.
expect_menu "off on on" "at start"

# N2 hides the window and its taskbar entry; the icon stays.
open_tray_menu; pick 2
wait_until 5 is_hidden "$MAIN" || fail "N2 did not hide the main window"
expect_menu "on off on" "after N2"

# A left click on the icon shows it again, where it was, in front.
click_icon
wait_until 5 is_shown "$MAIN" || fail "a left click did not show the hidden main window"
wait_until 5 is_active "$MAIN" || fail "the shown main window is not active"
[[ "$(position "$MAIN")" == "$home" ]] || fail "the window came back at $(position "$MAIN"), not $home"
expect_menu "off on on" "after the left click"

# N1 from the menu shows it as well.
open_tray_menu; pick 2
wait_until 5 is_hidden "$MAIN" || fail "N2 did not hide the main window the second time"
open_tray_menu; pick 1
wait_until 5 is_shown "$MAIN" || fail "N1 did not show the main window"
expect_menu "off on on" "after N1"

# A double click on the icon shows the hidden window, and a second show does
# not undo it.
open_tray_menu; pick 2
wait_until 5 is_hidden "$MAIN" || fail "N2 did not hide the main window before the double click"
click_icon 2
wait_until 5 is_shown "$MAIN" || fail "a double click did not show the main window"
sleep 0.5
is_shown "$MAIN" || fail "the main window went away again after the double click"
expect_menu "off on on" "after the double click"

# While shown, a left click only brings the program to the front.
xmessage -center "in front" &
cover=$!
wait_until 5 bash -c "[[ \$(xdotool getactivewindow getwindowname) == xmessage ]]" || fail "xmessage did not come to the front"
cover_window=$(xdotool getactivewindow)
click_icon
wait_until 5 is_active "$MAIN" || fail "a left click did not bring the shown main window to the front"
is_shown "$MAIN" || fail "the main window changed on a left click while shown"
expect_menu "off on on" "after the left click while shown"

# The menu opened from the icon while the program is active stays open when
# the focus goes to another window while it is open. (Qt hears of a focus
# loss a moment late, as when the window manager takes the focus along with a
# window it minimises; a menu opened in that moment would close by itself.)
wait_until 5 is_active "$MAIN" || fail "the main window is not active before the focus moves"
open_tray_menu
xdotool windowfocus "$cover_window"
sleep 1 # the program's late word of the focus loss comes within 0.1 s
find_menu || fail "the icon's menu closed when the focus went to another window"
close_menu
kill $cover

# The window manager's minimise hides the program to the tray.
xdotool windowminimize "$MAIN"
wait_until 5 is_hidden "$MAIN" || fail "windowminimize did not hide the main window to the tray"
expect_menu "on off on" "after windowminimize"
click_icon
wait_until 5 is_shown "$MAIN" || fail "a left click did not bring back the minimised window"
wait_until 5 is_active "$MAIN" || fail "the restored window is not active"
wait_until 5 is_normal "$MAIN" || fail "the restored window is not in the normal state: $(wm_state "$MAIN")"
[[ "$(position "$MAIN")" == "$home" ]] || fail "the restored window is at $(position "$MAIN"), not $home"
expect_menu "off on on" "after restoring"

# Maximised (a double click on the title bar), minimised, restored: maximised.
IFS=, read -r x y < <(position "$MAIN")
xdotool mousemove $((x + 100)) $((y - 8)) click --repeat 2 --delay 60 1
wait_until 5 is_maximized "$MAIN" || fail "the title bar double click did not maximise the window"
xdotool windowminimize "$MAIN"
wait_until 5 is_hidden "$MAIN" || fail "windowminimize did not hide the maximised window"
click_icon
wait_until 5 is_shown "$MAIN" || fail "a left click did not bring back the maximised window"
maximised_again() { is_maximized "$MAIN" && ! is_minimised "$MAIN"; }
wait_until 5 maximised_again || fail "the window came back not maximised: $(wm_state "$MAIN")"

# The main picture's context menu is the same menu.
xdotool mousemove --window "$MAIN" 20 90 click 3
wait_until 5 find_menu || fail "a right click on the picture opened no menu"
pick 2
wait_until 5 is_hidden "$MAIN" || fail "N2 from the picture's menu did not hide the main window"
expect_menu "on off on" "after N2 from the picture's menu"
echo "tray icon: all checks passed"
