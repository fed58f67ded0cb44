# The one idiom of the scripts that drive the program (tests/e2e/*.sh,
# bench/memory.sh): each sources this first, then
#
#   on_own_xvfb [with-xvfb.sh options] -- "$@"   run on an X server of its own
#   on_own_sway [with-sway.sh options] -- "$@"   or under a Wayland compositor of its own
#   on_own_bus -- "$@"                           with a D-Bus session bus of its own
#   on_own_gnome [with-gnome.sh options] -- "$@" or in a GNOME session of its own
#   wait_until SECONDS COMMAND...                wait for something to happen
#
# and reads the maker's values (PINTRAVO_TITLE, PINTRAVO_MAKER_URL, …) from
# the file the build generates, MAKER_VALUES (CTest sets it; by hand, build/'s).

TESTS_DIR=${TESTS_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
WITH_XVFB=${WITH_XVFB:-$TESTS_DIR/support/with-xvfb.sh}
WITH_SWAY=${WITH_SWAY:-$TESTS_DIR/support/with-sway.sh}
WITH_GNOME=${WITH_GNOME:-$TESTS_DIR/support/with-gnome.sh}
WITH_KDE=${WITH_KDE:-$TESTS_DIR/support/with-kde.sh}
MAKER_VALUES=${MAKER_VALUES:-$TESTS_DIR/../build/resources/maker-values.sh}
if [[ -r "$MAKER_VALUES" ]]; then
  source "$MAKER_VALUES"
fi

# on_own_xvfb [OPTIONS...] -- ARGS...: unless the calling script already runs
# on a server started for it, starts a fresh Xvfb (with-xvfb.sh OPTIONS: screen,
# window manager, tray) and runs the script again there with ARGS.
on_own_xvfb() { run_again_under "$WITH_XVFB" ON_OWN_XVFB "$@"; }

# on_own_sway [OPTIONS...] -- ARGS...: the same under a headless sway of its
# own (with-sway.sh OPTIONS: output, scale, pointer, bus, portal, tray, XWayland).
on_own_sway() { run_again_under "$WITH_SWAY" ON_OWN_SWAY "$@"; }

# on_own_bus -- ARGS...: the same with a session bus of its own (dbus-run-session),
# for scripts whose program is to find another run of itself on the bus.
on_own_bus() { run_again_under dbus-run-session ON_OWN_BUS "$@"; }
# on_own_gnome [OPTIONS...] -- ARGS...: the same in a headless GNOME session
# of its own (with-gnome.sh OPTIONS: output, scale, XWayland, input, permission).
on_own_gnome() { run_again_under "$WITH_GNOME" ON_OWN_GNOME "$@"; }
# on_own_kde [OPTIONS...] -- ARGS...: the same in a headless KDE Plasma session
# of its own (with-kde.sh OPTIONS: output, scale, XWayland, portal, tray,
# menu entries), as that session's user.
on_own_kde() { run_again_under "$WITH_KDE" ON_OWN_KDE "$@"; }

# run_again_under WRAPPER MARK [OPTIONS...] -- ARGS...: runs the script again
# under WRAPPER OPTIONS, with the variable MARK set so that it does not start
# another; returns at once when MARK is set.
run_again_under() {
  local wrapper=$1 mark=$2
  shift 2
  [[ -n "${!mark:-}" ]] && return 0
  local options=()
  while [[ $# -gt 0 && "$1" != -- ]]; do options+=("$1"); shift; done
  [[ $# -gt 0 ]] && shift
  export "$mark=1"
  exec "$wrapper" "${options[@]}" -- "$0" "$@"
}

# wait_until SECONDS COMMAND...: runs COMMAND (its output dropped) every
# POLL_SECONDS (0.1) until it succeeds; status 1 once SECONDS have passed.
wait_until() {
  local poll=${POLL_SECONDS:-0.1} tries i
  tries=$(awk -v s="$1" -v p="$poll" 'BEGIN { print int(s / p + 0.5) }')
  shift
  for ((i = 0; i < tries; ++i)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep "$poll"
  done
  return 1
}
