#!/bin/bash
# Runs a command under a Wayland compositor of its own: a headless sway, with
# what a desktop session adds where asked.
#
#   with-sway.sh [--output WxH] [--scale S] [--dbus] [--portal] [--tray] [--vnc] [--xwayland] [--] command [args...]
#
#   --output WxH   the output's mode (1280x800), named HEADLESS-1
#   --scale S      its scale (1; 2, or 1.5, which sway 1.7 tells clients as 2)
#   --dbus         a D-Bus session bus that starts no service (without it, the
#                  command reaches none);
#                  it also admits sway's user, so that what sway runs (a
#                  bindsym's exec) reaches the command's programs
#   --portal       the bus, pipewire and the desktop portal with its wlr and gtk
#                  backends, which answers org.freedesktop.portal.Screenshot
#                  (its ScreenCast cannot cast here: xdg-desktop-portal-wlr 0.7
#                  needs a DMA-BUF device, and this machine has no /dev/dri)
#   --pipewire     the bus, pipewire and its session manager (wireplumber),
#                  which links a stream to the node it asks for; no portal
#   --tray         the bus and swaybar at the top of the output, as the tray
#                  host (its StatusNotifierWatcher on the bus); $SWAYBAR_PID
#   --vnc          wayvnc on a UNIX socket ($WAYVNC_SOCKET): a virtual pointer
#                  and keyboard, driven with tests/support/rfb_pointer.py
#   --xwayland     XWayland, as $DISPLAY, open to this user
#
# sway will not run as root, so it runs as the system user pintravo-sway (made
# here when missing) with a runtime folder of its own. The command runs as the
# caller, with WAYLAND_DISPLAY naming sway's socket by its full path, a runtime
# folder of its own, and SWAYSOCK for swaymsg; the bus, pipewire and the portal
# run as the caller too, since a session bus admits only the user who started
# it. Everything started here is stopped after the command.
set -uo pipefail

output=1280x800
scale=1
dbus=0
portal=0
pipewire=0
tray=0
vnc=0
xwayland=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --output) output=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --dbus) dbus=1; shift ;;
    --portal) dbus=1; pipewire=1; portal=1; shift ;;
    --pipewire) dbus=1; pipewire=1; shift ;;
    --tray) dbus=1; tray=1; shift ;;
    --vnc) vnc=1; shift ;;
    --xwayland) xwayland=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done

sway_user=pintravo-sway
if ! id "$sway_user" >/dev/null 2>&1; then
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$sway_user" || {
    echo "with-sway: cannot create the user $sway_user that sway runs as" >&2
    exit 1
  }
fi

work=$(mktemp -d)
chmod 711 "$work" # sway's user passes through to its own folder
pids=()
# Every process started here, and whatever they started (services the bus
# activated, XWayland), by id.
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    echo "$child"
    descendants "$child"
  done
}
cleanup() {
  local all=()
  for pid in "${pids[@]}"; do all+=("$pid" $(descendants "$pid")); done
  [[ ${#all[@]} -gt 0 ]] && kill "${all[@]}" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() { # wait_for <what> <command...>: up to 10 s
  local what=$1; shift
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "with-sway: $what did not come up" >&2
  for log in "$work"/*.log; do echo "--- $log" >&2; tail -n 20 "$log" >&2; done
  return 1
}

sway_runtime="$work/sway-runtime"
mkdir -m 700 "$sway_runtime"
chown "$sway_user": "$sway_runtime"
cat >"$work/sway.config" <<CONFIG
output HEADLESS-1 resolution $output scale $scale
default_border none
default_floating_border none
focus_follows_mouse no
xwayland $([[ $xwayland == 1 ]] && echo enable || echo disable)
CONFIG
# The bar is started below, by the caller: its tray speaks to the caller's bus.
if [[ $tray == 1 ]]; then cat >>"$work/sway.config" <<CONFIG
bar {
  swaybar_command /bin/true
  position top
}
CONFIG
fi
chmod 644 "$work/sway.config"

# The caller's environment does not reach sway: it must not find the desktop
# the tests were started from.
(cd / && exec setpriv --reuid="$sway_user" --regid="$(id -g "$sway_user")" --clear-groups \
  env -i PATH=/usr/bin:/bin HOME=/nonexistent XDG_RUNTIME_DIR="$sway_runtime" \
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$work/sway.config") >"$work/sway.log" 2>&1 &
pids+=($!)
find_socket() { ls "$sway_runtime" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -1; }
wait_for "sway" bash -c "ls '$sway_runtime' | grep -qE '^sway-ipc' && ls '$sway_runtime' | grep -qE '^wayland-[0-9]+\$'" || exit 1

export WAYLAND_DISPLAY="$sway_runtime/$(find_socket)"
export SWAYSOCK
SWAYSOCK="$sway_runtime/$(ls "$sway_runtime" | grep -E '^sway-ipc' | head -1)"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# State a program keeps for the user (the screen cast's token) stays in the session.
export XDG_STATE_HOME="$work/state"
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway
unset DISPLAY
wait_for "sway's outputs" swaymsg -t get_outputs || exit 1

if [[ $xwayland == 1 ]]; then
  # XWayland starts with sway and lets in sway's user alone: open it to ours.
  swaymsg exec "'echo \$DISPLAY > $sway_runtime/display; xhost +si:localuser:$(id -un) > $sway_runtime/xhost.log 2>&1'" >/dev/null
  wait_for "XWayland" grep -q localuser "$sway_runtime/xhost.log" || exit 1
  export DISPLAY
  DISPLAY=$(cat "$sway_runtime/display")
fi

if [[ $dbus == 1 ]]; then
  # Without --portal, a sway with no portal installed: the usual session bus,
  # but one that starts no service, whatever this machine has installed for
  # other sessions.
  if [[ $portal == 1 ]]; then
    services='<include>/usr/share/dbus-1/session.conf</include>'
  else
    sed '/<standard_session_servicedirs/d' /usr/share/dbus-1/session.conf >"$work/session-starting-nothing.conf"
    services="<include>$work/session-starting-nothing.conf</include>"
  fi
  cat >"$work/bus.conf" <<CONFIG
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  $services
  <policy context="default"><allow user="$sway_user"/></policy>
</busconfig>
CONFIG
  dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
  pids+=($!)
  wait_for "the session bus" test -s "$work/bus" || exit 1
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
else
  # The command must not reach the desktop's bus (see with-xvfb.sh).
  export DBUS_SESSION_BUS_ADDRESS=disabled:
fi

if [[ $pipewire == 1 ]]; then
  # The wlr backend gives up at start-up when pipewire is not running.
  pipewire >"$work/pipewire.log" 2>&1 &
  pids+=($!)
  wait_for "pipewire" bash -c "ls '$XDG_RUNTIME_DIR' | grep -q '^pipewire-0$'" || exit 1
fi
if [[ $pipewire == 1 && $portal == 0 ]]; then
  wireplumber >"$work/wireplumber.log" 2>&1 &
  pids+=($!)
  wait_for "wireplumber" bash -c "pw-dump 2>/dev/null | grep -q '\"application.name\": \"WirePlumber\"'" || exit 1
fi

if [[ $portal == 1 ]]; then
  # The services the bus starts take their environment from it.
  dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_RUNTIME_DIR XDG_SESSION_TYPE
  /usr/libexec/xdg-desktop-portal-wlr >"$work/portal-wlr.log" 2>&1 &
  pids+=($!)
  /usr/libexec/xdg-desktop-portal >"$work/portal.log" 2>&1 &
  pids+=($!)
  wait_for "the screenshot portal" bash -c "dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop \
    /org/freedesktop/portal/desktop org.freedesktop.DBus.Introspectable.Introspect | grep -q org.freedesktop.portal.Screenshot" || exit 1
fi

if [[ $tray == 1 ]]; then
  swaybar -b bar-0 >"$work/swaybar.log" 2>&1 &
  export SWAYBAR_PID=$!
  pids+=($!)
  wait_for "swaybar's tray" dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetNameOwner string:org.kde.StatusNotifierWatcher || exit 1
fi

if [[ $vnc == 1 ]]; then
  export WAYVNC_SOCKET="$work/wayvnc.sock"
  wayvnc --unix-socket "$WAYVNC_SOCKET" >"$work/wayvnc.log" 2>&1 &
  pids+=($!)
  wait_for "wayvnc" test -S "$WAYVNC_SOCKET" || exit 1
fi

"$@"
