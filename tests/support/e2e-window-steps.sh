# The steps the helpers for Wayland desktops share (e2e-wayland.sh under sway,
# e2e-gnome.sh, e2e-kde.sh), which find windows by title through the
# compositor. Sourced by each after e2e-steps.sh; each defines first:
#   windows_titled TITLE   the windows of TITLE that show, one a line, "x y …"
#                          in units of `placed` device pixels
#   placed                 1 where windows_titled tells device pixels, else
#                          the output's scale (logical pixels)
#   ui                     device pixels per pixel of the program's windows
#   input                  click X Y, drag X1 Y1 X2 Y2 in device pixels
#   park_pointer, shows, main_window_shown, picker_shown, picker_gone
#   main_window_ready      the main window takes a click (drawn, focused),
#                          asked after it shows; true where nothing is needed

# Sets wx, wy: the main window's client area in device pixels.
locate_main_window() {
  local x y
  read -r x y _ < <(windows_titled "$PINTRAVO_TITLE" | head -1)
  wx=$((x * placed)) wy=$((y * placed))
}

# click_button N: the command bar's Nth button (1 capture, 2 save, 3 clipboard,
# 4 about, 5 exit), at the centre of its place in the bar.
click_button() {
  local left=(0 8 112 216 320 424)
  input click $((wx + (${left[$1]} + 48) * ui)) $((wy + 32 * ui))
}

# capture X1 Y1 X2 Y2: the capture command, and a drag with the left button
# from X1,Y1 to X2,Y2 over the frozen screen. Sets ix, iy: where the main
# picture shows on the screen.
capture() {
  click_button 1
  drag_over_picker "$@"
}
# drag_over_picker X1 Y1 X2 Y2: the rest of `capture` once the command is
# given (and whatever the desktop asked meanwhile is answered).
drag_over_picker() {
  local left=$(($1 < $3 ? $1 : $3)) top=$(($2 < $4 ? $2 : $4))
  local w=$(($1 - $3)) h=$(($2 - $4))
  w=${w#-} h=${h#-}
  wait_until 20 picker_shown || fail "the picker did not appear"
  wait_until 10 shows "$w" "$h" "$left" "$top" "$left" "$top" || fail "the picker does not show the frozen screen"
  input drag "$1" "$2" "$3" "$4"
  wait_until 10 picker_gone || fail "the picker did not close"
  wait_until 10 main_window_shown || fail "the main window did not come back"
  park_pointer
  locate_main_window
  wait_until 10 main_window_ready || fail "the main window is not ready for clicks again"
  # The main picture sits at 2,2 of the picture panel, below the 65-pixel button bar.
  ix=$((wx + 2 * ui)) iy=$((wy + 67 * ui))
}

# revoke_screencast_token TOKEN: the desktop portal's permission store drops
# the answer TOKEN stands for, as when the user withdraws the permission.
revoke_screencast_token() {
  gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
    --object-path /org/freedesktop/impl/portal/PermissionStore \
    --method org.freedesktop.impl.portal.PermissionStore.Delete screencast "$1" >/dev/null \
    || fail "the permission store has no screen-cast entry for the kept token"
}
