#!/bin/bash
# Starts Plasma's panel in the KDE session with-kde.sh made (run inside it):
# the activity manager and kded (whose module is the StatusNotifierWatcher),
# which a Plasma session starts before the panel, then plasmashell; returns
# once its tray, a StatusNotifierItem host, has registered with the watcher
# (within LIMIT seconds, 60). The processes stay, in the background, until
# with-kde.sh ends the session (they are listed in $XDG_RUNTIME_DIR/daemons
# for it); plasmashell's output goes to $1 (/dev/null).
#
#   kde-panel.sh [LOG [LIMIT]]
set -uo pipefail
log=${1:-/dev/null}
limit=${2:-60}
host_registered() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:IsStatusNotifierHostRegistered 2>/dev/null |
    grep -q true
}
on_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:"$1" 2>/dev/null | grep -q true
}
wait_for() { # wait_for WHAT COMMAND...
  local what=$1 i
  shift
  for ((i = 0; i < limit * 10; ++i)); do "$@" && return 0; sleep 0.1; done
  echo "kde-panel: $what did not come up within $limit s" >&2
  exit 1
}
daemon() { "$@" & echo "$!" >>"$XDG_RUNTIME_DIR/daemons"; }
on_bus org.kde.ActivityManager || daemon /usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd >/dev/null 2>&1
on_bus org.kde.kded5 || daemon kded5 >/dev/null 2>&1
wait_for "the activity manager" on_bus org.kde.ActivityManager
wait_for "kded's StatusNotifierWatcher" on_bus org.kde.StatusNotifierWatcher
daemon plasmashell --no-respawn >"$log" 2>&1
wait_for "plasmashell's tray" host_registered
