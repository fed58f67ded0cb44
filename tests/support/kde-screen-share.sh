# KDE's "Screen Sharing" dialog (xdg-desktop-portal-kde), answered with
# KWin's fake pointer. Sourced by a script that runs inside e2e-kde.sh, whose
# `windows_titled`, `input`, `wait_until` and `scale` it uses.
#
#   dialog_shown, dialog_gone
#   share_monitor          picks the session's output and presses Share,
#                          "Allow restoring on future sessions" left checked
#   cancel_dialog          presses Cancel

dialog_title="Screen Sharing — Portal"
dialog_place() { windows_titled "$dialog_title" | head -1; }
dialog_shown() { [[ -n $(dialog_place) ]]; }
dialog_gone() { ! dialog_shown; }
# The dialog shows at its final size: KWin lists it as soon as it maps, and a
# click into a dialog still being laid out lands on the wrong control.
dialog_settled() {
  local before
  before=$(dialog_place) && [[ -n $before ]] && sleep 0.5 && [[ $(dialog_place) == "$before" ]]
}
# click_in_dialog X Y: X, Y in the dialog's own pixels (scaled with the
# output), from its left or top edge where positive, from its right or
# bottom edge where negative.
click_in_dialog() {
  local x y w h
  read -r x y w h < <(dialog_place) || return 1
  local px=$(($1 >= 0 ? x + $1 : x + w + $1)) py=$(($2 >= 0 ? y + $2 : y + h + $2))
  input click $((px * scale)) $((py * scale))
}
# The outputs lie in a row of tiles: first "New Virtual Output" (one KWin
# would make for the cast), then the session's one output. The buttons sit in
# the bottom right corner.
share_monitor() {
  wait_until 10 dialog_settled || return 1
  click_in_dialog 406 210 && sleep 1 && click_in_dialog -138 -25
}
cancel_dialog() { wait_until 10 dialog_settled && click_in_dialog -50 -25; }
