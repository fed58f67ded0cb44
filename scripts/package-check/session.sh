#!/bin/bash
# One run of the installed program inside a Debian root, on an X server of its
# own; called by scripts/check-package.sh once per root.
#
#   session.sh ROOT RUNTIME LABEL
#
# ROOT is the root the package was installed into; RUNTIME a folder that is
# mounted at the same path inside it (the accessibility bus lives there). The
# program and every library and file it loads come from ROOT; the X server, the
# window manager and the tools that watch and drive the program (xdotool,
# ImageMagick, Pillow, AT-SPI) come from this machine.
#
# Checks: the main window appears; fontconfig in ROOT lists Chinese fonts; the
# save dialog's title and buttons read in Chinese; a capture saved as JPEG
# decodes to the captured region; every dependency named by hand is loaded;
# a session bus in ROOT starts the program from the installed D-Bus service
# file, and a later start hands its request to it.
# Prints the packages the running program loaded files from.
set -euo pipefail
root=$1 runtime=$2 label=$3
scripts=$(cd "$(dirname "$0")" && pwd)
export TESTS_DIR=$scripts/../../tests PYTHON=/usr/bin/python3

name="package check ($label)"
source "$TESTS_DIR/support/e2e.sh" # from here on, on an Xvfb of its own with openbox
source "$scripts/checks.sh"

# A desktop session's buses: the session bus, and on it the accessibility bus
# launcher, whose bus socket is made in RUNTIME so that the program in ROOT
# reaches it at the same path. Abstract sockets are not bound to a file system,
# so the session bus is reachable from ROOT as well.
session_pids=()
stop_session() {
  show_program_output $?
  cleanup # e2e.sh's: the program and its scratch folder
  for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stop_session EXIT
dbus-daemon --session --address="unix:abstract=/tmp/pintravo-package-check-$$" --nofork --print-address=1 \
  >"$work/session-bus" 2>"$work/session-bus.log" &
session_pids+=($!)
wait_until 10 test -s "$work/session-bus" || fail "the session bus did not start"
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/session-bus")
export XDG_RUNTIME_DIR=$runtime
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y.log" 2>&1 &
session_pids+=($!)
wait_until 10 bash -c 'ls "$XDG_RUNTIME_DIR"/at-spi/bus*' || fail "the accessibility bus did not start"

# The program as a user starts it from ROOT's desktop menu. Qt offers its
# widgets to the accessibility bus only when a screen reader asks, or with
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON.
cat >"$work/pintravo" <<EOF
#!/bin/sh
exec chroot "$root" env -i HOME=/root LANG=C.UTF-8 PATH=/usr/bin:/bin DISPLAY="$DISPLAY" \
  XDG_RUNTIME_DIR="$runtime" DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 /usr/bin/pintravo "\$@"
EOF
chmod +x "$work/pintravo"
# Its output goes to a file of its own: e2e.sh would open /dev/stderr afresh,
# which empties the caller's log when that is a file.
export PINTRAVO=$work/pintravo PROGRAM_LOG=$work/program.log

show_background
start_program
echo "$name: the main window appears"

fonts=$(chroot "$root" fc-list :lang=zh family)
[[ -n "$fonts" ]] || fail "fc-list :lang=zh lists no font"
echo "$name: fc-list :lang=zh: $(sort -u <<<"$fonts" | paste -sd '|' | sed 's/|/; /g')"

capture 100 120 300 250

# The save dialog: its title and push buttons as the accessibility bus reads
# them, then a name pasted into its name box and Return.
active_is_main() { [[ "$(xdotool getactivewindow)" == "$main" ]]; }
active_is_not_main() { ! active_is_main; }
click_button 2
wait_until 10 active_is_not_main || fail "the save dialog did not open"
wait_until 10 bash -c '"$0" "$1/push_buttons.py" Pintravo >"$2"' "$PYTHON" "$scripts" "$work/dialog" ||
  fail "the save dialog is not on the accessibility bus"
title=$(head -1 "$work/dialog")
buttons=$(tail -n +2 "$work/dialog" | grep . | paste -sd '|' | sed 's/|/, /g')
echo "$name: save dialog \"$title\", push buttons: $buttons"
[[ "$title" == 另存为 ]] || fail "the save dialog's title is \"$title\", not 另存为"
grep -qxE '保存(\(S\))?' "$work/dialog" || fail "the save dialog has no button 保存"
grep -qx 取消 "$work/dialog" || fail "the save dialog has no button 取消"
grep -qxE 'Save|Cancel|Open' "$work/dialog" && fail "the save dialog has English buttons"

mkdir -p "$root/tmp/package-check"
saved=/tmp/package-check/屏幕.jpg
printf '%s' "$saved" | xclip -selection clipboard 2>/dev/null
sleep 0.5
xdotool key --clearmodifiers ctrl+a ctrl+v
sleep 0.2
xdotool key Return
wait_until 10 test -s "$root$saved" || fail "$saved was not written"
wait_until 10 active_is_main || fail "the save dialog did not close"

saved_jpeg_is_region "$root$saved" "$work/background.png" 100 120 300 250

# What the running program loaded, by package: every entry of Depends.
packages=$(loaded_packages)
echo "$name: the program loaded files of: $(paste -sd ' ' <<<"$packages")"
every_dependency_loaded "$packages" qt6-wayland "on X11; for Wayland sessions"
echo "$name: every other dependency was loaded"

exit_program

# Bus activation, as a desktop starts the program (DBusActivatable): a session
# bus running in ROOT finds the installed service file and starts the program
# from it, which waits for the request that follows; a start of the program
# in ROOT then hands that request over, and the main window shows.
service=/usr/share/dbus-1/services/$PINTRAVO_APP_ID.service
[[ -s "$root$service" ]] || fail "the package installs no $service"
grep -qx "Name=$PINTRAVO_APP_ID" "$root$service" || fail "$service names another bus name: $(cat "$root$service")"
grep -qx "Exec=/usr/bin/pintravo --dbus-activated" "$root$service" || fail "$service runs: $(grep Exec "$root$service")"
chroot "$root" env -i HOME=/root LANG=C.UTF-8 PATH=/usr/bin:/bin DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$runtime" \
  dbus-daemon --session --address="unix:abstract=/tmp/pintravo-package-activation-$$" --nofork --print-address=1 \
  >"$work/root-bus" 2>"$work/root-bus.log" &
session_pids+=($!)
wait_until 10 test -s "$work/root-bus" || fail "the session bus in the root did not start"
root_bus=$(head -1 "$work/root-bus")
on_root_bus() { DBUS_SESSION_BUS_ADDRESS=$root_bus dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "$@"; }
on_root_bus org.freedesktop.DBus.StartServiceByName string:"$PINTRAVO_APP_ID" uint32:0 >/dev/null ||
  fail "the bus did not start the program from $service: $(cat "$work/root-bus.log")"
activated=$(on_root_bus org.freedesktop.DBus.GetConnectionUnixProcessID string:"$PINTRAVO_APP_ID" | awk '/uint32/ {print $2}')
[[ -n "$activated" ]] || fail "the program the bus started does not own $PINTRAVO_APP_ID"
program=$activated # ended by the cleanup
! visible_named "$PINTRAVO_TITLE" || fail "the program the bus started showed its window before any request"
status=0
chroot "$root" env -i HOME=/root LANG=C.UTF-8 PATH=/usr/bin:/bin DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$runtime" \
  DBUS_SESSION_BUS_ADDRESS="$root_bus" timeout 10 /usr/bin/pintravo || status=$?
[[ $status == 0 ]] || fail "the start handing over to the activated program ended with status $status"
wait_until 10 visible_named "$PINTRAVO_TITLE" || fail "the program the bus started did not show its window on request"
[[ $(visible_named "$PINTRAVO_TITLE" | wc -l) == 1 ]] || fail "more than one main window"
kill -0 "$activated" || fail "the program the bus started has ended"
echo "$name: the session bus starts the program from $service; a later start hands over to it"
echo "$name: passed"
