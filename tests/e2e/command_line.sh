#!/bin/bash
# --help prints the usage and --version the version, both on standard output
# with status 0 and nothing else: no window, no display, no bus asked.
set -euo pipefail
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/script.sh"
name=command_line
fail() { echo "$name: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for option in --help --version; do
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    "$PINTRAVO" -iconic "$option" >"$work/out" 2>"$work/err" || status=$?
  [[ $status == 0 ]] || fail "$option ended with status $status: $(cat "$work/err")"
  [[ ! -s "$work/err" ]] || fail "$option wrote on standard error: $(cat "$work/err")"
  case $option in
    --help)
      for word in --capture -iconic -maximized --help --version; do
        grep -q -- "^ *$word " "$work/out" || fail "the usage does not tell $word: $(cat "$work/out")"
      done ;;
    --version)
      [[ "$(cat "$work/out")" == "$PINTRAVO_PRODUCT $PINTRAVO_VERSION" ]] || fail "--version printed: $(cat "$work/out")" ;;
  esac
done
echo "$name: passed"
