#!/bin/bash
# Checks the Debian package as a user meets it: makes it from a fresh release
# build, runs lintian on it, builds a clean Debian 12 root with debootstrap
# from this machine's configured Debian mirror, and installs the package into
# two fresh copies of that root, once with and once without recommended
# packages. In each, the installed program runs on Xvfb and then under a
# headless sway (scripts/package-check/session.sh and wayland-session.sh tell
# what is checked).
#
# Needs root, the network to the Debian mirror and several minutes; it is not
# part of scripts/test.sh. Run it whenever the packaging changes. Everything
# it makes lives in one scratch folder, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

[[ $(id -u) -eq 0 ]] || { echo "check-package: debootstrap and chroot need root" >&2; exit 1; }
scripts/install-deps.sh package

# The mirror apt on this machine uses for bookworm, as its sources name it.
mirror() { apt-get indextargets --format '$(REPO_URI)' 'Codename: bookworm' 'Identifier: Packages' | head -1; }
debian=$(mirror)
[[ -n "$debian" ]] || { apt-get update -q >/dev/null; debian=$(mirror); }
[[ -n "$debian" ]] || { echo "check-package: apt's sources name no mirror for bookworm" >&2; exit 1; }

work=$(mktemp -d /var/tmp/pintravo-package.XXXXXX)
# Unmounts whatever is mounted inside the scratch folder, then removes it; a
# mount that will not go keeps the folder, so that nothing outside is deleted
# through it.
cleanup() {
  local status=$?
  set +e
  mounts() { findmnt -rn -o TARGET | grep "^$work/"; }
  mounts | sort -r | while read -r target; do
    umount -R "$target" 2>/dev/null || umount -l "$target" 2>/dev/null
  done
  if mounts >/dev/null; then
    echo "check-package: $work still has mounts; left in place" >&2
  else
    rm -rf "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
log() { echo "check-package: $*"; }

log "release build in $work/build"
cmake -S . -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPINTRAVO_BENCH=OFF >/dev/null
cmake --build "$work/build" -j "$(nproc)" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
(cd "$work/build" && cpack >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/build/pintravo_*.deb)
# The sessions' scripts read the maker's values (the window title) of the build
# they check.
export MAKER_VALUES=$work/build/resources/maker-values.sh
log "$(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"
log "$(basename "$deb"): Recommends: $(dpkg-deb -f "$deb" Recommends)"
# Errors and warnings fail; the informational tags are shown.
lint=0
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 || lint=$?
log "lintian: $(grep -v '^running with root privileges' "$work/lintian.log" | paste -sd ';' | sed 's/;/; /g')"
[[ $lint -eq 0 ]] || { log "lintian reports errors or warnings"; exit 1; }

log "debootstrap --variant=minbase bookworm from $debian"
debootstrap --variant=minbase bookworm "$work/base" "$debian" >"$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log"; exit 1; }

# mount_root ROOT: what programs and apt inside a root expect of a running
# system; slave mounts, so that nothing done inside reaches this machine.
mount_root() {
  mount -t proc proc "$1/proc"
  for fs in sys dev; do
    mount --rbind "/$fs" "$1/$fs"
    mount --make-rslave "$1/$fs"
  done
}

for mode in with without; do
  root=$work/root-$mode
  cp -a "$work/base" "$root"
  mount_root "$root"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # No services start inside the root.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod +x "$root/usr/sbin/policy-rc.d"
  cp "$deb" "$root/tmp/"
  options=()
  [[ $mode == without ]] && options=(--no-install-recommends)
  log "root $mode recommended packages: apt-get install ${options[*]:+${options[*]} }./$(basename "$deb")"
  chroot "$root" env DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 sh -c \
    "apt-get update -q && cd /tmp && apt-get install -y -q ${options[*]} ./$(basename "$deb")" >"$work/install-$mode.log" 2>&1 ||
    { tail -30 "$work/install-$mode.log"; exit 1; }
  log "$(grep 'newly installed' "$work/install-$mode.log")"
  # The session bus a desktop runs, for the check of the program's start
  # through bus activation (session.sh).
  chroot "$root" env DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 apt-get install -y -q --no-install-recommends \
    dbus-daemon >>"$work/install-$mode.log" 2>&1 || { tail -30 "$work/install-$mode.log"; exit 1; }
  for recommended in $(dpkg-deb -f "$deb" Recommends | tr -d ','); do
    chroot "$root" dpkg-query -W -f='${Status}\n' "$recommended" 2>/dev/null | grep -q 'install ok installed' &&
      log "installed: $recommended" || log "not installed: $recommended"
  done

  # The session's runtime folder (the accessibility bus's socket on X, the
  # compositor's under Wayland), at the same path inside the root.
  runtime=$work/runtime-$mode
  mkdir -m 700 "$runtime"
  mkdir -p "$root$runtime"
  mount --bind "$runtime" "$root$runtime"

  scripts/package-check/session.sh "$root" "$runtime" "$mode recommended packages"
  scripts/package-check/wayland-session.sh "$root" "$runtime" "$mode recommended packages"
  umount -R "$root$runtime" "$root/proc" "$root/sys" "$root/dev"
  rm -rf "$root"
done
log "passed"
