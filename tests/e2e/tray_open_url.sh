#!/bin/bash
# The tray menu's entry for the maker's site ("登陆Morvalen网") hands the
# maker's main address to the desktop's opener and
# does not wait for it: a stand-in xdg-open first in PATH records its argument
# and stays busy, while the program goes on answering.
set -euo pipefail
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/script.sh"
on_own_xvfb --wm --tray -- "$@"
source "$TESTS_DIR/support/tray-session.sh"

expected=$PINTRAVO_MAKER_URL

bin="$SHOTS/bin"
mkdir -p "$bin"
cat >"$bin/xdg-open" <<STUB
#!/bin/bash
echo \$\$ >"$SHOTS/opener.pid"
printf '%s\n' "\$@" >"$SHOTS/opened"
[[ -e "$SHOTS/refuse" ]] && exit 4 # as xdg-open does when no browser opens the address
sleep 10
STUB
chmod +x "$bin/xdg-open"
export PATH="$bin:$PATH"
unset BROWSER DEFAULT_BROWSER

start_pintravo
wait_until 10 is_shown "$MAIN" || fail "the main window did not show"

# An opener that fails: nothing is shown, nothing changes.
touch "$SHOTS/refuse"
open_tray_menu; pick 3
wait_until 5 test -s "$SHOTS/opened" || fail "the opener was not started"
sleep 0.5
[[ "$(visible_titles)" == "$PINTRAVO_TITLE" ]] || fail "a failed opener showed something: $(visible_titles)"
expect_menu "off on on" "after a failed opener"
rm "$SHOTS/refuse" "$SHOTS/opened"

open_tray_menu; pick 3
wait_until 5 test -s "$SHOTS/opened" || fail "the opener was not started"
[[ "$(cat "$SHOTS/opened")" == "$expected" ]] || fail "the opener got \"$(cat "$SHOTS/opened")\", not \"$expected\""
opener=$(cat "$SHOTS/opener.pid")

# The opener is still busy; the program answers all the same.
open_tray_menu; pick 2
wait_until 3 is_hidden "$MAIN" || fail "the program did not answer while the opener ran"
kill -0 "$opener" 2>/dev/null || fail "the opener ended before the check; the check proves nothing"
kill "$opener" 2>/dev/null || true
expect_menu "on off on" "after N3 and N2"
echo "open the maker's address: all checks passed"
