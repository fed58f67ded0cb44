#!/bin/bash
# On a display of 256 colours, where Qt cannot paint, the program says so and
# ends instead of showing blank windows.
#
# Run by ctest with PINTRAVO (the program).
set -euo pipefail
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/script.sh"
on_own_xvfb --screen 800x600x8 -- "$@"

status=0
message=$(timeout 10 "$PINTRAVO" 2>&1 >/dev/null) || status=$?
if [[ $status != 1 ]]; then
  echo "unsupported_display.sh: the program ended with status $status, expected 1" >&2
  exit 1
fi
if ! grep -q "需要每像素 16 位或 24 位颜色的显示器，此显示器只有 8 位。(Qt cannot paint on indexed colours)" <<<"$message"; then
  echo "unsupported_display.sh: unexpected report: $message" >&2
  exit 1
fi
echo "unsupported_display.sh: passed"
