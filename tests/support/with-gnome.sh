#!/bin/bash
# Runs a command in a GNOME session of its own: a headless GNOME Shell with
# what a desktop session has around it.
#
#   with-gnome.sh [--output WxH] [--scale S] [--xwayland] [--input] [--permission yes|no] [--] command [args...]
#
#   --output WxH        the virtual monitor's mode (1920x1080), named Meta-0
#   --scale S           its scale (1; or 2)
#   --xwayland          XWayland, as $DISPLAY (with $XAUTHORITY)
#   --input             a pointer and keyboard through Mutter's remote desktop
#                       API, driven with tests/support/mutter_input.py
#                       $MUTTER_INPUT_SOCKET (the Shell shows its screen-sharing
#                       indicator in the top bar meanwhile)
#   --permission A      the screenshot portal's stored answer for programs
#                       outside a sandbox (yes or no); without it the portal
#                       asks in the Shell's dialog at the first screenshot
#
# The session is what a user logged in to GNOME has: the session bus, pipewire
# and wireplumber, the Shell (Wayland display wayland-g), the desktop portal with its GNOME
# backend and the permission store, started by the bus as they are asked for.
# It runs as the system user pintravo-desktop (made here when missing) when
# started as root, else as the caller, with a home and a runtime folder of its
# own; the command runs as that user too, in that session, as a program the
# user starts does (the portal's files and the permission store are theirs).
# The Shell is out of its overview, animations are off, and
# tests/support/gnome_shell.py reaches it (screenshots, windows, scale).
# Everything started here is stopped after the command, and the folders go.
set -uo pipefail

session_name=with-gnome
source "$(dirname "${BASH_SOURCE[0]}")/desktop-session.sh"
support=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
desktop_user=pintravo-desktop

if [[ -z "${WITH_GNOME_FOLDER:-}" ]]; then
  # Folders for the session's user, then the rest of this script as that user.
  session_begin
  mkdir -m 700 "$session_work/runtime" "$session_work/home" "$session_work/logs"
  [[ $(id -u) == 0 ]] || desktop_user=$(id -un)
  if [[ $(id -u) == 0 ]]; then
    session_user "$desktop_user"
    chown "$desktop_user": "$session_work/runtime" "$session_work/home" "$session_work/logs"
    # XWayland puts its socket there; made by a user, it would shut out the others.
    mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
    run_as=(setpriv --reuid="$desktop_user" --regid="$(id -g "$desktop_user")" --clear-groups
      env USER="$desktop_user" LOGNAME="$desktop_user")
  else
    run_as=(env)
  fi
  session_logs=$session_work/logs
  status=0
  caller_dir=$PWD
  (cd / && "${run_as[@]}" WITH_GNOME_FOLDER="$session_work" WITH_GNOME_CALLER_DIR="$caller_dir" HOME="$session_work/home" \
    XDG_RUNTIME_DIR="$session_work/runtime" "$support/with-gnome.sh" "$@") || status=$?
  # What the bus started outlives it (handed to init): ended by the session's
  # runtime folder.
  leftovers=$(session_runtime_processes "$session_work/runtime")
  [[ -n "$leftovers" ]] && kill $leftovers 2>/dev/null
  for lock in /tmp/.X*-lock; do
    [[ $(stat -c %U "$lock" 2>/dev/null) == "$desktop_user" ]] || continue
    kill -0 "$(tr -d ' ' <"$lock")" 2>/dev/null && continue
    number=${lock#/tmp/.X}
    rm -f "$lock" "/tmp/.X11-unix/X${number%-lock}"
  done
  exit $status
fi

# From here on as the session's user.
output=1920x1080
scale=1
xwayland=0
input=0
permission=
while [[ $# -gt 0 ]]; do
  case "$1" in
    --output) output=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --xwayland) xwayland=1; shift ;;
    --input) input=1; shift ;;
    --permission) permission=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done

session_work=$WITH_GNOME_FOLDER # removed by the caller's part
session_logs=$session_work/logs
trap session_stop EXIT
cd "$HOME" || exit 1
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY SWAYSOCK
export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland XDG_SESSION_DESKTOP=gnome
session_bus
session_system_bus_standin
session_pipewire

# Settings the Shell reads as it starts: no tour, no animation, no blanking,
# and the extension that opens its Eval call to the scripts.
extension=test-session@pintravo.tests
mkdir -p "$HOME/.local/share/gnome-shell/extensions"
cp -r "$support/gnome-shell-extension" "$HOME/.local/share/gnome-shell/extensions/$extension"
gsettings set org.gnome.shell welcome-dialog-last-shown-version '"43"'
gsettings set org.gnome.shell enabled-extensions "['$extension']"
gsettings set org.gnome.desktop.interface enable-animations false
gsettings set org.gnome.desktop.session idle-delay 0
gsettings set org.gnome.desktop.screensaver lock-enabled false
gsettings set org.gnome.desktop.notifications show-banners false

x11=--no-x11
[[ $xwayland == 1 ]] && x11=
env -i PATH=/usr/bin:/bin HOME="$HOME" USER="${USER:-}" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
  DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" DBUS_SYSTEM_BUS_ADDRESS="$DBUS_SYSTEM_BUS_ADDRESS" \
  XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland XDG_SESSION_DESKTOP=gnome \
  gnome-shell --headless --wayland $x11 --virtual-monitor "$output" --wayland-display=wayland-g \
  >"$session_logs/gnome-shell.log" 2>&1 &
shell=$!
session_started $shell
shell_says() { python3 "$support/gnome_shell.py" "$@"; }
# It starts in the overview; `ready` takes it out.
session_wait_for 90 "GNOME Shell" shell_says ready || exit 1
export WAYLAND_DISPLAY=wayland-g

if [[ $xwayland == 1 ]]; then
  xwayland_args() { ps -o args= --ppid "$shell" | grep -m1 '^/usr/bin/Xwayland '; }
  session_wait_for 20 "XWayland" xwayland_args || exit 1
  read -r -a words < <(xwayland_args)
  export DISPLAY=${words[1]} XAUTHORITY=
  for ((i = 0; i < ${#words[@]}; ++i)); do [[ ${words[i]} == -auth ]] && XAUTHORITY=${words[i + 1]}; done
fi
dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE XDG_RUNTIME_DIR \
  $([[ $xwayland == 1 ]] && echo DISPLAY XAUTHORITY)
session_wireplumber

if [[ $scale != 1 ]]; then
  shell_says scale "$scale" || exit 1
  scaled() { [[ $(shell_says eval 'global.display.get_monitor_scale(0)') == "$scale" ]]; }
  session_wait_for 10 "scale $scale" scaled || exit 1
fi

if [[ -n "$permission" ]]; then
  shell_says permission "$permission" || exit 1
fi

if [[ $input == 1 ]]; then
  export MUTTER_INPUT_SOCKET="$session_work/logs/input.sock"
  python3 "$support/mutter_input.py" "$MUTTER_INPUT_SOCKET" serve >"$session_logs/input.log" 2>&1 &
  session_started $!
  session_wait_for 10 "the remote desktop session" test -S "$MUTTER_INPUT_SOCKET" || exit 1
fi

cd "$WITH_GNOME_CALLER_DIR" 2>/dev/null || cd "$HOME" || exit 1
"$@"
