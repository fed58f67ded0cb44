# GNOME's "Screen Share" dialog (xdg-desktop-portal-gnome, GTK), answered
# with the pointer of mutter_input.py. Sourced by a script that runs inside
# with-gnome.sh --input and defines `shell_says` (gnome_shell.py), `input`
# (mutter_input.py) and `scale` (the monitor's).
#
#   dialog_centre          x y: the dialog's centre in device pixels; nothing
#                          when it does not show
#   dialog_shown, dialog_gone
#   share_monitor          picks the one monitor and presses Share
#   cancel_dialog          presses Cancel

dialog_centre() {
  # From the window's frame as the Shell places it (the dialog draws its own shadow).
  shell_says windows | awk -F'\t' '$2 == "Screen Share" { split($1, p, " "); print p[1] + int(p[3] / 2), p[2] + int(p[4] / 2); exit }'
}
dialog_shown() { [[ -n $(dialog_centre) ]]; }
dialog_gone() { ! dialog_shown; }
# Where its parts lie from its centre, in its own pixels (scaled with the
# monitor): the monitor's row, the Share and Cancel buttons in its header.
dialog_row_y=19 dialog_buttons_y=-134 dialog_share_x=212 dialog_cancel_x=-210
click_in_dialog() {
  local cx cy
  read -r cx cy < <(dialog_centre) || return 1
  input click $((cx + $1 * scale)) $((cy + $2 * scale))
}
share_monitor() {
  click_in_dialog 0 "$dialog_row_y" && click_in_dialog "$dialog_share_x" "$dialog_buttons_y"
}
cancel_dialog() { click_in_dialog "$dialog_cancel_x" "$dialog_buttons_y"; }
