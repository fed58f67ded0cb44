# The checks both sessions of the package check make of the installed program
# (session.sh on Xvfb, wayland-session.sh under sway). Sourced after the
# end-to-end helper, whose `fail`, `name`, `work` and `program` (the running
# program's process id) they use; ROOT is in `root`.

# show_program_output STATUS: after a failure (STATUS not 0), what the program
# wrote to PROGRAM_LOG, for the report.
show_program_output() {
  [[ $1 -ne 0 && -s "${PROGRAM_LOG:-}" ]] && { echo "$name: the program's output:"; cat "$PROGRAM_LOG"; } >&2
  return 0
}

# saved_jpeg_is_region SAVED BACKGROUND X1 Y1 X2 Y2: the file SAVED decodes to
# what libjpeg makes of BACKGROUND's region from X1,Y1 to X2,Y2 at the
# program's settings (quality 90, float DCT, baseline, as tests/e2e/save.sh
# checks byte for byte): the same pixels, or nearly where this machine's
# libjpeg build differs from the root's.
saved_jpeg_is_region() {
  local saved=$1 background=$2
  "$PYTHON" -c 'import sys; from PIL import Image
Image.open(sys.argv[1]).crop(tuple(int(v) for v in sys.argv[3:7])).save(sys.argv[2])' \
    "$background" "$work/region.ppm" "$3" "$4" "$5" "$6"
  cjpeg -quality 90 -dct float -baseline -outfile "$work/region.jpg" "$work/region.ppm"
  "$PYTHON" - "$saved" "$work/region.jpg" <<'EOF' || fail "the JPEG file does not decode to the captured region"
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
}

# The files the running program has mapped (libraries, plugins, fonts,
# translations), as this machine sees them: paths inside ROOT start with it.
mapped_files() { awk '$6 ~ /^\// {print $6}' "/proc/$program/maps" | sort -u; }

# The packages of ROOT the running program loaded files from, one a line.
# dpkg knows the files of some packages under /lib, which ROOT merges into
# /usr/lib.
loaded_packages() {
  owner() { chroot "$root" dpkg -S "$1" 2>/dev/null || chroot "$root" dpkg -S "${1#/usr}" 2>/dev/null; }
  mapped_files | sed "s|^$root||" |
    while read -r file; do if [[ -f "$root$file" ]]; then owner "$file" || true; fi; done |
    cut -d: -f1 | tr ',' '\n' | sed 's/ //g' | sort -u
}

# every_dependency_loaded PACKAGES [SPARED WHY]: every entry of the installed
# package's Depends has an alternative among PACKAGES (the loaded ones, one a
# line); the entry naming SPARED, which this session has no use for, is only
# reported, with WHY.
every_dependency_loaded() {
  local packages=$1 spared=${2:-} why=${3:-} depends entries entry alternative found
  depends=$(chroot "$root" dpkg-query -W -f='${Depends}' pintravo)
  IFS=',' read -ra entries <<<"$depends"
  for entry in "${entries[@]}"; do
    found=
    for alternative in ${entry//|/ }; do
      [[ "$alternative" == \(* || "$alternative" == *\) || "$alternative" == [\<\>=]* ]] && continue
      grep -qx "$alternative" <<<"$packages" && found=$alternative
    done
    [[ -z "$found" && -n "$spared" && "$entry" == *"$spared"* ]] && { echo "$name: not loaded: ${entry# } ($why)"; continue; }
    [[ -n "$found" ]] || fail "the dependency \"${entry# }\" was not loaded"
  done
}
