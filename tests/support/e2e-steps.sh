# The steps every end-to-end helper shares (e2e.sh on X; e2e-wayland.sh,
# e2e-gnome.sh and e2e-kde.sh, which add e2e-window-steps.sh), sourced by
# them: each defines `click_button` and keeps the program's process id in
# `program`, its name for failures in `name`.

check() { "$PYTHON" "$TESTS_DIR/support/picture_check.py" "$@"; }
fail() { echo "$name: $*" >&2; exit 1; }
program_ended() { ! kill -0 "$program" 2>/dev/null; }

# exit_program [LIMIT]: the exit button ends the program within LIMIT seconds (5).
exit_program() {
  local limit=${1:-5}
  click_button 5
  wait_until "$limit" program_ended || fail "the program did not end within $limit s of the exit button"
  local status=0
  wait "$program" || status=$?
  program=
  [[ $status == 0 ]] || fail "the program ended with status $status"
}
