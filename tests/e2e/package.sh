#!/bin/bash
# The Debian package: built from this build, unpacked into a scratch root, its
# files and declared dependencies checked, lintian run on it, its desktop and
# AppStream files validated, and the installed program started on Xvfb until
# its main window shows. scripts/check-package.sh installs it into clean
# Debian roots.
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
            usr/share/dbus-1/services/"$PINTRAVO_APP_ID".service \
            usr/share/metainfo/"$PINTRAVO_APP_ID".metainfo.xml \
            usr/share/icons/hicolor/32x32/apps/pintravo.png \
            usr/share/icons/hicolor/256x256/apps/pintravo.png \
            usr/share/doc/pintravo/copyright \
            usr/share/doc/pintravo/changelog.gz \
            usr/share/man/man1/pintravo.1.gz; do
  [[ -s "$root/$file" ]] || fail "package lacks $file"
done

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo libxcb1 libxcb-shm0 libxcb-randr0 \
               qt6-translations-l10n qt6-wayland; do
  [[ ",$depends," =~ [,\ ]$package[\ ,\(] ]] || fail "Depends lacks $package: $depends"
done
[[ "$depends" == *"fonts-arphic-uming | fonts-noto-cjk | fonts-wqy-zenhei"* ]] || fail "Depends lacks the Chinese fonts: $depends"
[[ "$depends" == *qt6-qpa-plugins* ]] && fail "Depends names qt6-qpa-plugins: $depends"
[[ $(dpkg-deb -f "$deb" Recommends) == "xdg-utils, xdg-desktop-portal" ]] || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
[[ $(dpkg-deb -f "$deb" Version) == "$PINTRAVO_VERSION" ]] || fail "package version"

# Debian's policy checks: no error, no warning.
lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 || { cat "$scratch/lintian.log"; fail "lintian"; }
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$root/usr/share/doc/pintravo/copyright" ||
  fail "copyright file not in the machine-readable format"
[[ $(zcat "$root/usr/share/doc/pintravo/changelog.gz" | dpkg-parsechangelog -l - -S Version) == "$PINTRAVO_VERSION" ]] || fail "changelog version"

desktop-file-validate "$root/usr/share/applications/$PINTRAVO_APP_ID.desktop" || fail "desktop file"
# The desktop starts the program through the bus, and offers its capture action.
grep -qx 'DBusActivatable=true' "$root/usr/share/applications/$PINTRAVO_APP_ID.desktop" || fail "desktop file not DBusActivatable"
grep -qx 'Exec=pintravo --capture' "$root/usr/share/applications/$PINTRAVO_APP_ID.desktop" || fail "desktop file lacks the capture action"
[[ "$(cat "$root/usr/share/dbus-1/services/$PINTRAVO_APP_ID.service")" == "[D-BUS Service]
Name=$PINTRAVO_APP_ID
Exec=/usr/bin/pintravo --dbus-activated" ]] || fail "D-Bus service file: $(cat "$root/usr/share/dbus-1/services/$PINTRAVO_APP_ID.service")"
# KWin hands its screenshots only to the program the entry names by its installed path.
grep -qx "Exec=/usr/bin/pintravo" "$root/usr/share/applications/$PINTRAVO_APP_ID.desktop" || fail "desktop file: Exec is not /usr/bin/pintravo"
grep -qx "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2" "$root/usr/share/applications/$PINTRAVO_APP_ID.desktop" ||
  fail "desktop file: KWin's screenshot interface is not listed"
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
