#!/bin/bash
# The save under the process's file-size limit (prlimit on the running
# program, as a shell's ulimit or a system's limits would set it): a 1000 x 700
# picture saved as BMP (2,800,054 bytes) over a 400 x 300 BMP with a second
# hard link, with files limited to 2,000,000 bytes, and then as a new file
# under a limit of 100,000 bytes. The program must live on and show an error
# box; both names keep the old picture, no new file appears, nothing is left
# beside them; with the limit lifted the same save goes through.
#
# Needs PINTRAVO and PYTHON (with Pillow), which CTest sets with the rest.
set -euo pipefail

source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/e2e.sh"
export XDG_STATE_HOME="$work/state"

show_background
start_program
capture 20 50 1020 750

folder="$work/pictures"
mkdir -p "$folder"
check background "$work/old.png" 400 300
"$PYTHON" -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2])' "$work/old.png" "$folder/shot.bmp"
ln "$folder/shot.bmp" "$folder/other.bmp"
cp "$folder/shot.bmp" "$work/old.bmp"

active_is_main() { [[ "$(xdotool getactivewindow)" == "$main" ]]; }
active_is_not_main() { ! active_is_main; }
# save_as NAME: the save button, the name pasted into the name box, Return.
save_as() {
  printf '%s' "$1" | xclip -selection clipboard 2>/dev/null
  click_button 2
  wait_until 10 active_is_not_main || fail "the save dialog did not open"
  sleep 0.5
  xdotool key --clearmodifiers ctrl+a ctrl+v
  sleep 0.2
  xdotool key Return
}
alive() { kill -0 "$program" 2>/dev/null || fail "the program died while saving $1"; }

prlimit --pid "$program" --fsize=2000000: # the soft limit, which the program may raise again
save_as "$folder/shot.bmp"
answer_box
alive "over the hard-linked file"
cmp -s "$folder/shot.bmp" "$work/old.bmp" || fail "shot.bmp lost its old picture"
cmp -s "$folder/other.bmp" "$work/old.bmp" || fail "other.bmp lost its old picture"
[[ $(ls -A "$folder") == $'other.bmp\nshot.bmp' ]] || fail "left beside the file: $(ls -A "$folder")"
[[ ! -e "$XDG_STATE_HOME" ]] || [[ -z $(find "$XDG_STATE_HOME" -type f) ]] || fail "left in the state folder"

prlimit --pid "$program" --fsize=100000:
save_as "$folder/new.bmp"
answer_box
alive "as a new file"
[[ $(ls -A "$folder") == $'other.bmp\nshot.bmp' ]] || fail "the failed new file left: $(ls -A "$folder")"

prlimit --pid "$program" --fsize=unlimited:
save_as "$folder/shot.bmp"
wait_until 10 active_is_main || fail "the save dialog did not close"
wait_until 10 test "$(stat -c %s "$folder/shot.bmp")" -eq 2800054 || fail "the save without a limit did not write shot.bmp"
check exact "$folder/shot.bmp" 0 0 "$work/background.png" 20 50 1000 700 || fail "shot.bmp is not the region"
cmp -s "$folder/shot.bmp" "$folder/other.bmp" || fail "other.bmp did not get the new picture"

exit_program
echo "$name: the program lived through the limit, and no picture was lost"
