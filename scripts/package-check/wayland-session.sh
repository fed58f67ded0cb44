#!/bin/bash
# One run of the installed program inside a Debian root in a Wayland session
# of its own; called by scripts/check-package.sh once per root, after
# session.sh.
#
#   wayland-session.sh ROOT RUNTIME LABEL
#
# ROOT is the root the package was installed into; RUNTIME a folder that is
# mounted at the same path inside it, the program's runtime folder. The
# compositor is this machine's headless sway (tests/support/with-sway.sh, with
# wayvnc's virtual pointer and keyboard); its socket alone is bound into
# RUNTIME as wayland-1, where a desktop session keeps it. No session bus and no
# portal run: the portal is only recommended, and sway offers its screen copy.
# The program, Qt's platform plugin and every library and file they load come
# from ROOT; the compositor and the tools that watch and drive the program
# (swaymsg, grim, wayvnc, Pillow) from this machine.
#
# Checks: the main window appears; Qt runs on its Wayland platform and every
# file the program maps lies in ROOT; a capture shows the dragged region in
# the main window and, saved as JPEG, decodes to it; every dependency is
# loaded, Qt's Wayland platform among them. Prints the packages the running
# program loaded files from.
set -euo pipefail
root=$1 runtime=$2 label=$3
scripts=$(cd "$(dirname "$0")" && pwd)
export TESTS_DIR=$scripts/../../tests PYTHON=/usr/bin/python3
name="package check ($label, Wayland)"
source "$TESTS_DIR/support/e2e-wayland.sh"
source "$scripts/checks.sh"

socket=$runtime/wayland-1
touch "$root$socket"
stop_session() {
  show_program_output $?
  cleanup # e2e-wayland.sh's: the program, the wallpaper and the scratch folder
  umount "$root$socket" 2>/dev/null
  rm -f "$root$socket"
}
trap stop_session EXIT
mount --bind "$WAYLAND_DISPLAY" "$root$socket"

# The program as a user starts it from ROOT's desktop menu in a Wayland
# session: nothing names an X display, so Qt must find its Wayland platform.
cat >"$work/pintravo" <<EOF
#!/bin/sh
exec chroot "$root" env -i HOME=/root LANG=C.UTF-8 PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" \
  WAYLAND_DISPLAY=wayland-1 XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway /usr/bin/pintravo "\$@"
EOF
chmod +x "$work/pintravo"
export PINTRAVO=$work/pintravo PROGRAM_LOG=$work/program.log

show_wallpaper
start_program
echo "$name: the main window appears"

# Qt's platform as the program loaded it: Wayland's, from ROOT, and not X's.
mapped_files >"$work/mapped"
plugin=$(grep -E '/qt6/plugins/platforms/libqwayland-(generic|egl)\.so$' "$work/mapped") ||
  fail "Qt's Wayland platform plugin is not loaded"
grep -q '/qt6/plugins/platforms/libqxcb\.so$' "$work/mapped" && fail "Qt's X11 platform plugin is loaded"
# Files mapped from outside ROOT: shared memory only (memfd, SysV), no library.
outside=$(grep -v "^$root/" "$work/mapped" | grep -vE '^/(memfd:|SYSV[0-9a-f]+$)' || true)
[[ -z "$outside" ]] || fail "the program mapped files from outside the root: $(paste -sd ' ' <<<"$outside")"
# A file of this machine mounted inside ROOT would show under ROOT's path: the
# only mounts there are the kernel's file systems, RUNTIME and the socket.
mounted=$(findmnt -rn -o TARGET | grep "^$root/" | sed "s|^$root||" |
  grep -vE '^/(proc|sys|dev)(/|$)' | grep -vxF -e "$runtime" -e "$socket" || true)
[[ -z "$mounted" ]] || fail "this machine's files are mounted into the root at: $(paste -sd ' ' <<<"$mounted")"
echo "$name: Qt runs on wayland: $plugin; all $(wc -l <"$work/mapped") mapped files are in the root"

capture 100 120 300 250
wait_until 10 shows 200 130 "$ix" "$iy" 100 120 || fail "the main window does not show the dragged region"
echo "$name: the capture shows the dragged region"

# The save dialog, then a name typed into its name box (empty on the first
# save) on the virtual keyboard, and Return.
save_dialog_shown() { [[ -n $(windows_titled 另存为) ]]; }
save_dialog_gone() { ! save_dialog_shown; }
click_button 2
wait_until 10 save_dialog_shown || fail "the save dialog did not open"
mkdir -p "$root/tmp/package-check"
saved=/tmp/package-check/wayland.jpg
for ((i = 0; i < ${#saved}; ++i)); do
  input key "$(printf %x "'${saved:i:1}")" # the keysym of a Latin-1 character is its code
done
input key ff0d
wait_until 10 test -s "$root$saved" || fail "$saved was not written"
wait_until 10 save_dialog_gone || fail "the save dialog did not close"
saved_jpeg_is_region "$root$saved" "$work/wallpaper.png" 100 120 300 250

packages=$(loaded_packages)
echo "$name: the program loaded files of: $(paste -sd ' ' <<<"$packages")"
every_dependency_loaded "$packages"
echo "$name: every dependency was loaded"

exit_program
echo "$name: passed"
