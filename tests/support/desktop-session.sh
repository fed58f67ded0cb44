# What the scripts that start a desktop of their own share (with-sway.sh,
# with-gnome.sh): the unprivileged user a compositor runs as, a work folder
# that goes at the end with every process started for the session, waits with
# the session's logs on failure, the session bus, a stand-in system bus and
# pipewire. Sourced; the sourcing script sets session_name (for messages).
#
#   session_user NAME               makes the system user NAME where missing
#   session_begin                   $session_work (mode 711), removed at exit
#   session_started PID             a process to stop at exit, with what it started
#   session_wait_for SECONDS WHAT COMMAND...
#   session_bus                     a session bus: DBUS_SESSION_BUS_ADDRESS
#   session_system_bus_standin      an empty second bus: DBUS_SYSTEM_BUS_ADDRESS
#   session_pipewire                pipewire in $XDG_RUNTIME_DIR
#   session_wireplumber             its session manager, once the bus starts
#                                   services with the desktop's environment
#   session_runtime_processes DIR   every process whose XDG_RUNTIME_DIR is DIR
#   session_wireplumber             pipewire's session manager
#
# A script that stays root and runs the desktop as another user sets
# session_run_as to the command that does so: the buses, pipewire and
# wireplumber start through it (from /, which that user may read).

session_name=${session_name:-desktop-session}
session_run_as=()
session_pids=()
session_work=

session_user() {
  local user=$1
  id "$user" >/dev/null 2>&1 && return 0
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" || {
    echo "$session_name: cannot create the user $user that the desktop runs as" >&2
    exit 1
  }
}

# Every process started for the session and what they started (services the
# bus activated, XWayland), by id.
session_descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    echo "$child"
    session_descendants "$child"
  done
}

# Services a bus activates are handed to init (the bus forks twice): they are
# found by the runtime folder in their environment, which is the session's own.
session_runtime_processes() {
  local environ pid
  for environ in $(grep -lzxF "XDG_RUNTIME_DIR=$1" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [[ $pid == "$$" || $pid == "$BASHPID" ]] || echo "$pid"
  done
}

session_stop() {
  local all=() pid
  for pid in "${session_pids[@]}"; do all+=("$pid" $(session_descendants "$pid")); done
  [[ ${#all[@]} -gt 0 ]] || return 0
  kill "${all[@]}" 2>/dev/null
  # A busy gnome-shell sometimes ignores SIGTERM and would keep the session
  # (and whoever waits for it) going for ever: 5 s, then SIGKILL.
  for _ in $(seq 50); do
    session_running "${all[@]}" || break
    sleep 0.1
  done
  kill -KILL "${all[@]}" 2>/dev/null
  wait 2>/dev/null
}
session_running() { # session_running PID...: whether any of them still runs
  local pid
  for pid in "$@"; do kill -0 "$pid" 2>/dev/null && return 0; done
  return 1
}

session_end() {
  session_stop
  [[ -n "$session_work" ]] && rm -rf "$session_work"
}

session_begin() {
  session_work=$(mktemp -d)
  chmod 711 "$session_work" # the desktop's user passes through to its own folders
  trap session_end EXIT
}

session_started() { session_pids+=("$1"); }

# session_wait_for SECONDS WHAT COMMAND...: polls COMMAND; on time-out says what
# did not come up and shows the end of each log in the work folder.
session_wait_for() {
  local limit=$1 what=$2 i
  shift 2
  for ((i = 0; i < limit * 10; ++i)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "$session_name: $what did not come up" >&2
  local log
  for log in "${session_logs:-$session_work}"/*.log; do
    [[ -r "$log" ]] || continue
    echo "--- $log" >&2
    tail -n 20 "$log" >&2
  done
  return 1
}

# A bus daemon writing its address to FILE, logging to LOG.
session_bus_daemon() {
  (cd / && exec "${session_run_as[@]}" dbus-daemon --session --nofork --nopidfile --print-address=3) 3>"$1" >"$2" 2>&1 &
  session_started $!
  session_wait_for 10 "the bus $(basename "$1")" test -s "$1" || exit 1
}

session_bus() {
  local folder=${session_logs:-$session_work}
  session_bus_daemon "$folder/bus" "$folder/dbus.log"
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$folder/bus")
}

# Desktops that ask logind on the system bus give up when no bus answers
# there; an empty one answers that nobody is there.
session_system_bus_standin() {
  local folder=${session_logs:-$session_work}
  session_bus_daemon "$folder/system-bus" "$folder/system-dbus.log"
  export DBUS_SYSTEM_BUS_ADDRESS
  DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$folder/system-bus")
}

session_pipewire() {
  (cd / && exec "${session_run_as[@]}" pipewire) >"${session_logs:-$session_work}/pipewire.log" 2>&1 &
  session_started $!
  session_wait_for 10 "pipewire" test -S "$XDG_RUNTIME_DIR/pipewire-0" || exit 1
}

# What links a stream to the node it asks for (a screen cast's reader to the
# compositor's video source): without it no frame ever flows. It has the bus
# start the desktop portal, which must see the compositor's display by then.
session_wireplumber() {
  (cd / && exec "${session_run_as[@]}" wireplumber) >"${session_logs:-$session_work}/wireplumber.log" 2>&1 &
  session_started $!
  session_wait_for 10 "wireplumber" bash -c "pw-dump 2>/dev/null | grep -q '\"application.name\": \"WirePlumber\"'" || exit 1
}
