#!/bin/bash
# Runs a command under a headless weston of its own: a Wayland compositor with
# neither the wlroots screen copy nor a screenshot service of its own.
#
#   with-weston.sh [--output WxH] [--dbus] [--] command [args...]
#
#   --output WxH   the output's size (1024x768)
#   --dbus         a D-Bus session bus (without it, the command reaches none);
#                  the desktop portal is there to be started on it, as on a
#                  desktop with the portal packages installed
#
# The command runs as the caller, with WAYLAND_DISPLAY naming weston's socket
# and a runtime folder of weston's. Weston's headless backend has no input.
# Everything started here is stopped after the command.
set -uo pipefail

session_name=with-weston
source "$(dirname "${BASH_SOURCE[0]}")/desktop-session.sh"

output=1024x768
dbus=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --output) output=$2; shift 2 ;;
    --dbus) dbus=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done

session_begin
export XDG_RUNTIME_DIR="$session_work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=weston
weston --backend=headless-backend.so --socket=wayland-w --width="${output%x*}" --height="${output#*x}" \
  --idle-time=0 >"$session_work/weston.log" 2>&1 &
session_started $!
session_wait_for 20 "weston" test -S "$XDG_RUNTIME_DIR/wayland-w" || exit 1
export WAYLAND_DISPLAY=wayland-w

if [[ $dbus == 1 ]]; then
  session_bus
  dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_RUNTIME_DIR XDG_SESSION_TYPE
else
  # The command must not reach the desktop's bus (see with-xvfb.sh).
  export DBUS_SESSION_BUS_ADDRESS=disabled:
fi

"$@"
