#!/bin/bash
# Runs a command in a KDE Plasma session of its own: a headless KWin (Wayland,
# virtual output), with what a desktop session adds where asked.
#
#   with-kde.sh [--output WxH] [--scale S] [--xwayland] [--portal] [--tray]
#               [--app EXE[:INTERFACES]]... [--entry FILE EXE]... [--] command [args...]
#
#   --output WxH   the output's size in device pixels (1280x800), Virtual-0
#   --scale S      its scale (1)
#   --xwayland     XWayland, as $DISPLAY
#   --portal       the desktop portal with its KDE backend, which answers
#                  org.freedesktop.portal.Screenshot and ScreenCast through
#                  KWin
#   --tray         Plasma's panel, whose tray shows the StatusNotifierItems
#                  (kde-panel.sh, which a command can also run itself later)
#   --app EXE[:I]  a menu entry (~/.local/share/applications) whose Exec is
#                  EXE's absolute path, with what KWin lets only listed
#                  programs use: org_kde_kwin_fake_input (KDE_INPUT, the
#                  fake pointer, always gets it) and, where I says so, the
#                  D-Bus interfaces in I (such as org.kde.KWin.ScreenShot2)
#   --entry FILE EXE  the menu entry FILE as it is, but with EXE as its Exec
#                  (a program's own entry, for the program under test)
#
# Always there: a session bus, an empty second bus as the system bus (KWin
# and Plasma ask logind on it and go on without it), pipewire and its session
# manager (wireplumber). KWin reads the program behind a client or a D-Bus
# call from /proc/PID/exe, which a process of another user may not read: so
# the command runs as the session's
# user too, pintravo-kde (made here when missing), with HOME and
# XDG_RUNTIME_DIR folders of its own, WAYLAND_DISPLAY naming KWin's socket
# and XDG_CURRENT_DESKTOP=KDE. $KDE_SESSION_WORK is a folder it may write.
# Everything started here is stopped after the command.
set -uo pipefail

output=1280x800
scale=1
xwayland=0
portal=0
tray=0
apps=()
entries=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --output) output=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --xwayland) xwayland=1; shift ;;
    --portal) portal=1; shift ;;
    --tray) tray=1; shift ;;
    --app) apps+=("$2"); shift 2 ;;
    --entry) entries+=("$2" "$3"); shift 3 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[[ -n "${KDE_INPUT:-}" ]] && apps+=("$KDE_INPUT")

session_name=with-kde
source "$(dirname "${BASH_SOURCE[0]}")/desktop-session.sh"
kde_user=pintravo-kde
session_user "$kde_user"
session_begin
work=$session_work
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" KDE_SESSION_WORK="$work/shared"
mkdir -m 700 "$HOME" "$XDG_RUNTIME_DIR"
mkdir -m 755 "$KDE_SESSION_WORK"
chown "$kde_user": "$HOME" "$XDG_RUNTIME_DIR" "$KDE_SESSION_WORK"
session_run_as=(setpriv --reuid="$kde_user" --regid="$(id -g "$kde_user")" --clear-groups)
# Daemons the command started (kde-panel.sh) name themselves in a file.
with_kde_end() {
  [[ -r "$XDG_RUNTIME_DIR/daemons" ]] && session_pids+=($(cat "$XDG_RUNTIME_DIR/daemons"))
  session_end
}
trap with_kde_end EXIT
# as_user COMMAND...: COMMAND as the session's user, in this environment.
as_user() { "${session_run_as[@]}" "$@"; }
wait_for() { session_wait_for 20 "$@"; } # wait_for WHAT COMMAND...: up to 20 s
# The caller's desktop must not leak in.
unset DISPLAY XAUTHORITY WAYLAND_DISPLAY SWAYSOCK DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
export XDG_SESSION_TYPE=wayland
session_bus
session_system_bus_standin
session_pipewire

export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5

# KWin lets a program use its restricted protocols and D-Bus interfaces when
# a menu entry names the program's absolute path as its Exec.
apps_dir="$HOME/.local/share/applications"
as_user mkdir -p "$apps_dir"
for app in "${apps[@]}"; do
  exe=${app%%:*} interfaces=
  [[ "$app" == *:* ]] && interfaces=${app#*:}
  as_user tee "$apps_dir/with-kde-$(basename "$exe").desktop" >/dev/null <<DESKTOP
[Desktop Entry]
Type=Application
Name=$(basename "$exe")
Exec=$exe
NoDisplay=true
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input
$([[ -n "$interfaces" ]] && echo "X-KDE-DBUS-Restricted-Interfaces=$interfaces")
DESKTOP
done
for ((i = 0; i < ${#entries[@]}; i += 2)); do
  sed "s|^Exec=.*|Exec=${entries[i + 1]}|" "${entries[i]}" | as_user tee "$apps_dir/$(basename "${entries[i]}")" >/dev/null
done
# No window borders: a window's place is its client area's, as under the
# tests' sway; no animations: a window is there, whole, once it shows.
as_user mkdir -p "$HOME/.config"
printf '[KDE]\nAnimationDurationFactor=0\n' | as_user tee "$HOME/.config/kdeglobals" >/dev/null
as_user tee "$HOME/.config/kwinrulesrc" >/dev/null <<RULES
[General]
count=1
rules=borderless

[borderless]
Description=no borders in the tests
noborder=true
noborderrule=2
RULES

# /usr/bin/kwin_wayland carries a file capability (cap_sys_resource) that
# this container refuses to grant: a copy without it runs.
cp /usr/bin/kwin_wayland "$work/kwin_wayland"
# KWin takes the output's size in logical pixels.
logical() { awk -v pixels="$1" -v scale="$scale" 'BEGIN { printf "%d", pixels / scale + 0.5 }'; }
kwin_options=(--virtual --width "$(logical "${output%x*}")" --height "$(logical "${output#*x}")" --scale "$scale"
              --socket wayland-kde --no-lockscreen)
[[ $xwayland == 1 ]] && kwin_options+=(--xwayland)
# KWin starts each program it is given (one argument each) once it is ready,
# XWayland too, with DISPLAY set.
cat >"$work/kwin-ready.sh" <<SCRIPT
#!/bin/sh
printf '%s\n%s\n' "\${DISPLAY:-}" "\${XAUTHORITY:-}" >"$XDG_RUNTIME_DIR/kwin-ready.part"
mv "$XDG_RUNTIME_DIR/kwin-ready.part" "$XDG_RUNTIME_DIR/kwin-ready"
SCRIPT
chmod 755 "$work/kwin-ready.sh"
(cd / && as_user "$work/kwin_wayland" "${kwin_options[@]}" -- "$work/kwin-ready.sh") >"$work/kwin.log" 2>&1 &
session_started $!
wait_for "KWin" test -e "$XDG_RUNTIME_DIR/kwin-ready" || exit 1
export WAYLAND_DISPLAY=wayland-kde
if [[ $xwayland == 1 ]]; then
  export DISPLAY XAUTHORITY
  DISPLAY=$(sed -n 1p "$XDG_RUNTIME_DIR/kwin-ready")
  XAUTHORITY=$(sed -n 2p "$XDG_RUNTIME_DIR/kwin-ready")
  [[ -n "$XAUTHORITY" ]] || unset XAUTHORITY
  [[ -n "$DISPLAY" ]] || { echo "with-kde: KWin started no XWayland" >&2; exit 1; }
fi
# As the session's user: the bus takes the call from its own user only.
as_user dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_RUNTIME_DIR XDG_SESSION_TYPE \
  KDE_FULL_SESSION KDE_SESSION_VERSION HOME ${DISPLAY:+DISPLAY} >/dev/null 2>&1

if [[ $portal == 1 ]]; then
  (cd / && as_user /usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde) >"$work/portal-kde.log" 2>&1 &
  session_started $!
  (cd / && as_user /usr/libexec/xdg-desktop-portal) >"$work/portal.log" 2>&1 &
  session_started $!
  # (Asked as the session's user: its bus lets no other user in.)
  wait_for "the screenshot portal" as_user bash -c "dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop \
    /org/freedesktop/portal/desktop org.freedesktop.DBus.Introspectable.Introspect | grep -q org.freedesktop.portal.Screenshot" || exit 1
fi

# Pipewire's session manager links a screen cast's reader to KWin's video
# source; it has the bus start the portal where none runs yet, which must
# see KWin by then.
session_wireplumber

if [[ $tray == 1 ]]; then
  (cd / && as_user "$(dirname "$0")/kde-panel.sh" "$KDE_SESSION_WORK/plasmashell.log" 90) &
  session_started $!
  wait $! || exit 1
fi

# In the background, so that what it leaves running ends with the session.
cd "$KDE_SESSION_WORK" && as_user "$@" &
session_started $!
wait $!
