#!/bin/bash
# The Debian package: built from this build, unpacked into a scratch root, its
# files and declared dependencies checked, its desktop and AppStream files
# validated, and the installed program started on Xvfb until its main window shows.
set -euo pipefail
: "${BUILD_DIR:?}"
source "${TESTS_DIR:=$(cd "$(dirname "$0")/.." && pwd)}/support/script.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$(ls "$scratch"/out/pintravo_"$PINTRAVO_VERSION"_*.deb) || fail "no pintravo_$PINTRAVO_VERSION package"

root="$scratch/root"
dpkg -x "$deb" "$root"
for file in usr/bin/pintravo \
            usr/share/applications/"$PINTRAVO_APP_ID".desktop \
            usr/share/metainfo/"$PINTRAVO_APP_ID".metainfo.xml \
            usr/share/icons/hicolor/32x32/apps/pintravo.png \
            usr/share/icons/hicolor/256x256/apps/pintravo.png; do
  [[ -s "$root/$file" ]] || fail "package lacks $file"
done

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins libjpeg62-turbo libxcb1 libxcb-shm0 libxcb-randr0; do
  [[ ",$depends," =~ [,\ ]$package[\ ,\(] ]] || fail "Depends lacks $package: $depends"
done
[[ $(dpkg-deb -f "$deb" Version) == "$PINTRAVO_VERSION" ]] || fail "package version"

desktop-file-validate "$root/usr/share/applications/$PINTRAVO_APP_ID.desktop" || fail "desktop file"
appstreamcli validate --no-net "$root/usr/share/metainfo/$PINTRAVO_APP_ID.metainfo.xml" || fail "metainfo"
grep -q "release version=\"$PINTRAVO_VERSION\"" "$root/usr/share/metainfo/$PINTRAVO_APP_ID.metainfo.xml" || fail "metainfo version"

# The installed program starts and shows its main window.
"$WITH_XVFB" --wm -- bash -c '
  source "$1"
  "$0" & pid=$!
  wait_until 10 xdotool search --onlyvisible --name "^$PINTRAVO_TITLE\$" && { kill $pid; exit 0; }
  kill $pid; echo "no main window" >&2; exit 1
' "$root/usr/bin/pintravo" "$TESTS_DIR/support/script.sh" || fail "installed program"
echo "package ok: $(basename "$deb")"
