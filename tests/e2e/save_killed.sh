#!/bin/bash
# A save written over the file itself (a file with a second hard link) killed
# at each system call it makes: strace kills the saving process (save_picture,
# the save command's encoder and file writer) at the Nth call of one kind, for
# every N until the save gets through. After each kill the name and its second
# link hold the old picture or the new one, as Pillow decodes them (the new
# one may be followed by the rest of the old file), and the only other file
# is the old content kept aside, named after the file. The next save into the
# folder removes what the killed one left and no longer needs. Then the same
# with a folder that takes no new file: the copy goes to the state folder.
#
# Needs BUILD_DIR (save_picture) and PYTHON (with Pillow), which CTest sets.
set -euo pipefail
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/script.sh"
name=$(basename "$0" .sh)
fail() { echo "$name: $*" >&2; exit 1; }
save_picture=${SAVE_PICTURE:-$BUILD_DIR/tests/save_picture}
[[ -x "$save_picture" ]] || fail "no save_picture at $save_picture"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
export XDG_STATE_HOME="$work/state" HOME="$work/home"

# The system calls of an in-place save that change something on the disk; a
# kill at one that only looks (fstat, getdents64, close) leaves what a kill at
# the next of these leaves.
calls=(openat mkdir pread64 pwrite64 fsync linkat fallocate renameat ftruncate unlinkat)

# holds FILE PICTURE...: FILE decodes to the same pixels as one of the picture files.
holds() {
  "$PYTHON" - "$@" <<'EOF'
import sys
from PIL import Image
def pixels(path):
    picture = Image.open(path)
    picture.load()
    return picture.size, picture.convert("RGB").tobytes()
try:
    shown = pixels(sys.argv[1])
except Exception:
    sys.exit(1)
sys.exit(0 if any(shown == pixels(want) for want in sys.argv[2:]) else 1)
EOF
}

# calls_before_save CALL FILE COMMAND...: how many CALLs COMMAND makes before
# its save looks into FILE's folder (its start-up's, which need no kill each).
calls_before_save() {
  local call=$1 folder
  folder=$(dirname "$2")
  shift 2
  strace -f -o "$work/calls.log" -e "trace=$call,openat" "$@" >/dev/null 2>&1 || true
  awk -v call="$call(" -v folder="$folder" 'index($0, folder) { exit } index($0, call) { n++ } END { print n + 0 }' \
    "$work/calls.log"
}

# kept_copies FOLDER FILE: what else FOLDER holds; each must be a copy of the
# old bytes named after FILE.
check_kept_copies() {
  local folder=$1 file=$2 old=$3 what=$4 entry
  for entry in $(ls -A "$folder"); do
    [[ "$entry" == "$file" || "$entry" == other.* ]] && continue
    [[ "$entry" =~ ^\.?sav(ing|ed)-[0-9]+-[0-9]+-"$file"$ ]] || fail "$what: $entry is not named after $file"
    cmp -s "$folder/$entry" "$old" || fail "$what: $entry does not hold the old content"
  done
}

# run_case LABEL EXT OLD_SIZE NEW_SIZE [as-user]: the old picture (seed 1) at
# OLD_SIZE, written over by the new one (seed 2) at NEW_SIZE.
run_case() {
  local label=$1 ext=$2 old_size=$3 new_size=$4 user=${5:-}
  local refs="$work/$label-refs" folder="$work/$label" file="shot.$ext"
  local as=() state_copies="$XDG_STATE_HOME/save_picture"
  mkdir -p "$refs"
  "$save_picture" "$refs/old.$ext" ${old_size/x/ } 1
  "$save_picture" "$refs/new.$ext" ${new_size/x/ } 2
  "$save_picture" "$refs/next.$ext" ${old_size/x/ } 3
  if [[ -n "$user" ]]; then
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  local call n status kills=0
  for call in "${calls[@]}"; do
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$refs/old.$ext" "$folder/$file"
    n=$(calls_before_save "$call" "$folder/$file" "$save_picture" "$folder/$file" ${new_size/x/ } 2)
    for ((n = n + 1; ; ++n)); do
      rm -rf "$folder" "$XDG_STATE_HOME"
      mkdir -p "$folder" "$XDG_STATE_HOME"
      cp "$refs/old.$ext" "$folder/$file"
      ln "$folder/$file" "$folder/other.$ext"
      if [[ -n "$user" ]]; then
        chown nobody "$folder/$file" "$XDG_STATE_HOME"
        chmod 555 "$folder"
      fi
      status=0
      # Under a shell of its own, whose word of the kill goes nowhere.
      bash -c '"$@"; exit $?' _ "${as[@]}" strace -f -o /dev/null -e "inject=$call:signal=KILL:when=$n" \
        "$save_picture" "$folder/$file" ${new_size/x/ } 2 2>/dev/null || status=$?
      if [[ $status == 0 ]]; then
        holds "$folder/$file" "$refs/new.$ext" || fail "$label: the save went through but $file is not the new picture"
        [[ $(ls -A "$folder" | wc -l) == 2 ]] || fail "$label: left after a save that went through: $(ls -A "$folder")"
        [[ ! -e "$state_copies" ]] || [[ -z $(ls -A "$state_copies") ]] ||
          fail "$label: left in the state folder: $(ls -A "$state_copies")"
        break
      fi
      ((++kills))
      local at="$label, killed at $call #$n"
      holds "$folder/$file" "$refs/old.$ext" "$refs/new.$ext" || fail "$at: $file is neither the old nor the new picture"
      cmp -s "$folder/$file" "$folder/other.$ext" || fail "$at: the second link differs"
      check_kept_copies "$folder" "$file" "$refs/old.$ext" "$at"
      if [[ -d "$state_copies" ]]; then
        check_kept_copies "$state_copies" "$file" "$refs/old.$ext" "$at"
      fi
      # The next save clears what the killed one no longer needs: a copy stays
      # only while the name may lack the old picture it holds.
      "${as[@]}" "$save_picture" "$folder/$file" ${old_size/x/ } 3 || fail "$at: the next save failed"
      holds "$folder/$file" "$refs/next.$ext" || fail "$at: the next save did not write $file"
      check_kept_copies "$folder" "$file" "$refs/old.$ext" "$at, then saved again"
      if ls -A "$folder" "$state_copies" 2>/dev/null | grep -q '^\.\?saved-'; then
        fail "$at: a copy marked done outlived the next save"
      fi
      ((n < 400)) || fail "$label: $call is called more than 400 times"
    done
  done
  echo "$label: $kills kills, each left the old or the new picture"
}

run_case bmp-smaller bmp 1000x700 400x300
run_case bmp-larger bmp 40x30 100x70
run_case jpeg jpg 100x70 40x30
run_case read-only-folder bmp 100x70 40x30 as-user

# A write whose old bytes cannot be put back either (every fsync after the
# copy's fails: the disk confirms nothing):
# the failure's text says where they are kept.
folder="$work/unrestorable"
mkdir -p "$folder"
cp "$work/bmp-smaller-refs/old.bmp" "$folder/shot.bmp"
ln "$folder/shot.bmp" "$folder/other.bmp"
message=$(strace -f -o /dev/null -e inject=fsync:error=EIO:when=2+ \
  "$save_picture" "$folder/shot.bmp" 400 300 2 2>&1) && fail "the save went through with every fsync failing"
[[ "$message" == *"Stream write error"* ]] || fail "unexpected failure: $message"
kept=$(grep -o "$folder/\.saving-[0-9]*-[0-9]*-shot\.bmp" <<<"$message" | head -1)
[[ -n "$kept" ]] || fail "the failure does not say where the old content is: $message"
cmp -s "$kept" "$work/bmp-smaller-refs/old.bmp" || fail "$kept does not hold the old content"
echo "$name: every kill left the old or the new picture, and the old content kept aside under the file's name"
