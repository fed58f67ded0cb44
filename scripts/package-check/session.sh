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
# decodes to the captured region; every dependency named by hand is loaded.
# Prints the packages the running program loaded files from.
set -euo pipefail
root=$1 runtime=$2 label=$3
scripts=$(cd "$(dirname "$0")" && pwd)
export TESTS_DIR=$scripts/../../tests PYTHON=/usr/bin/python3

if [[ -z "${PACKAGE_CHECK_INSIDE:-}" ]]; then
  exec "$TESTS_DIR/support/with-xvfb.sh" --wm --screen 1024x768x24 -- env PACKAGE_CHECK_INSIDE=1 "$0" "$@"
fi
name="package check ($label)"
source "$TESTS_DIR/support/e2e.sh"

# A desktop session's buses: the session bus, and on it the accessibility bus
# launcher, whose bus socket is made in RUNTIME so that the program in ROOT
# reaches it at the same path. Abstract sockets are not bound to a file system,
# so the session bus is reachable from ROOT as well.
session_pids=()
stop_session() {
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
export PINTRAVO=$work/pintravo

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

# The file decodes to what libjpeg makes of the captured region at the
# program's settings (quality 90, float DCT, baseline, as tests/e2e/save.sh
# checks byte for byte): the same pixels, or nearly where this machine's
# libjpeg build differs from the root's.
"$PYTHON" -c 'import sys; from PIL import Image
Image.open(sys.argv[1]).crop((100, 120, 300, 250)).save(sys.argv[2])' "$work/background.png" "$work/region.ppm"
cjpeg -quality 90 -dct float -baseline -outfile "$work/region.jpg" "$work/region.ppm"
"$PYTHON" - "$root$saved" "$work/region.jpg" <<'EOF' || fail "the JPEG file does not decode to the captured region"
import sys
from PIL import Image, ImageChops, ImageStat

saved, expected = Image.open(sys.argv[1]), Image.open(sys.argv[2])
if saved.format != "JPEG" or saved.size != expected.size:
    sys.exit(f"{saved.format} picture of {saved.size}, expected a JPEG picture of {expected.size}")
difference = ImageChops.difference(saved.convert("RGB"), expected.convert("RGB"))
mean = sum(ImageStat.Stat(difference).mean) / 3
largest = max(high for _, high in difference.getextrema())
print(f"decoded {saved.size[0]} x {saved.size[1]}: mean difference {mean:.3f}, largest {largest}, from the region's own encoding")
if mean > 1 or largest > 8:
    sys.exit("the pixels differ")
EOF

# What the running program loaded: its mapped libraries, plugins, fonts and
# translations, by package. dpkg knows the files of some packages under /lib,
# which ROOT merges into /usr/lib. Every entry of Depends must have been loaded.
owner() { chroot "$root" dpkg -S "$1" 2>/dev/null || chroot "$root" dpkg -S "${1#/usr}" 2>/dev/null; }
packages=$(awk '$6 ~ /^\// {print $6}' "/proc/$program/maps" | sort -u | sed "s|^$root||" |
  while read -r file; do if [[ -f "$root$file" ]]; then owner "$file" || true; fi; done |
  cut -d: -f1 | tr ',' '\n' | sed 's/ //g' | sort -u)
echo "$name: the program loaded files of: $(paste -sd ' ' <<<"$packages")"
depends=$(chroot "$root" dpkg-query -W -f='${Depends}' pintravo)
IFS=',' read -ra entries <<<"$depends"
for entry in "${entries[@]}"; do
  found=
  for alternative in ${entry//|/ }; do
    [[ "$alternative" == \(* || "$alternative" == *\) || "$alternative" == [\<\>=]* ]] && continue
    grep -qx "$alternative" <<<"$packages" && found=$alternative
  done
  # Qt's Wayland platform is loaded in a Wayland session only.
  [[ -z "$found" && "$entry" == *qt6-wayland* ]] && { echo "$name: not loaded on X11: ${entry# } (for Wayland sessions)"; continue; }
  [[ -n "$found" ]] || fail "the dependency \"${entry# }\" was not loaded"
done
echo "$name: every other dependency was loaded"

exit_program
echo "$name: passed"
