#!/bin/bash
# Runs a command on an X server of its own: a fresh Xvfb on a free display,
# optionally with a window manager (openbox) and a tray host (trayer).
#
#   with-xvfb.sh [--screen WxHxD] [--wm] [--tray] [--without EXTENSION]... [--] command [args...]
#
# DISPLAY is set for the command; everything started here is stopped after it.
set -uo pipefail
source "$(dirname "$0")/script.sh" # wait_until

screen=1024x768x24
wm=0
tray=0
xvfb_args=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --wm) wm=1; shift ;;
    --tray) tray=1; shift ;;
    --without) xvfb_args+=(-extension "$2"); shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# -displayfd: Xvfb picks a free display and writes its number once it is ready.
Xvfb -displayfd 5 -screen 0 "$screen" -noreset -nolisten tcp "${xvfb_args[@]}" 5>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
if ! wait_until "${XVFB_START_SECONDS:-10}" test -s "$work/display"; then
  echo "with-xvfb: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# A private X server has no desktop session, so no session bus either: the
# program under test must not reach the desktop's (its tray icon would register
# there instead of docking in trayer), and libdbus leaks when Qt tries to start
# one, which the sanitizer build reports.
export DBUS_SESSION_BUS_ADDRESS=disabled:

came_up() { # came_up <what> <command...>: within 10 s
  local what=$1; shift
  wait_until 10 "$@" && return 0
  echo "with-xvfb: $what did not come up" >&2
  return 1
}

if [[ $wm == 1 ]]; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  export WITH_XVFB_WM_PID=$! # for tests that hold the window manager up
  came_up "openbox" xprop -root _NET_SUPPORTING_WM_CHECK || exit 1
  came_up "openbox" bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" || exit 1
fi
if [[ $tray == 1 ]]; then
  trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true >"$work/trayer.log" 2>&1 &
  pids+=($!)
  export WITH_XVFB_TRAY_PID=$! # for tests that take the tray away
  came_up "trayer" xdotool search --class trayer || exit 1
fi

"$@"
