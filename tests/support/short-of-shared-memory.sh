#!/bin/bash
# Runs a command in a private IPC namespace whose kernel.shmmax is 1 MiB: the
# system gives shared memory for a small grab, none for a whole screen's.
#
#   short-of-shared-memory.sh command [args...]
#
# Start the X server inside it too (with-xvfb.sh as the command), so that the
# server sees the program's segments. Exits 77, which CTest counts as skipped,
# where no IPC namespace can be made (not root).
set -euo pipefail
if ! unshare -i true 2>/dev/null; then
  echo "short-of-shared-memory.sh: cannot make a private IPC namespace (needs root)" >&2
  exit 77
fi
exec unshare -i bash -c 'sysctl -qw kernel.shmmax=1048576 && exec "$@"' bash "$@"
