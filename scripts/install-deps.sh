#!/bin/bash
# Installs the Debian packages Pintravo needs that are missing.
#   scripts/install-deps.sh run    what building and running takes
#   scripts/install-deps.sh test   that, and what the tests and benchmarks take
#   scripts/install-deps.sh bench  that, and the peer tools bench/compare.sh measures
#   scripts/install-deps.sh package  the test packages, and what scripts/check-package.sh takes
set -euo pipefail

run_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev
  libjpeg62-turbo-dev libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev
  libwayland-dev wayland-protocols qt6-wayland libdbus-1-dev libpipewire-0.3-dev
  fonts-arphic-uming qt6-translations-l10n
  xdg-utils
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libqt6test6
  libxcb-damage0-dev libxcb-xtest0-dev
  xvfb xauth x11-utils x11-xserver-utils xdotool xclip trayer openbox
  python3-pil imagemagick libjpeg-turbo-progs
  xfce4-clipman
  dpkg-dev desktop-file-utils appstream lintian
  sway swaybg xwayland grim wl-clipboard wayvnc procps jq
  strace
  dbus-daemon dbus-bin pipewire xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk
  wireplumber
  gnome-shell xdg-desktop-portal-gnome python3-gi libglib2.0-bin dconf-service dconf-gsettings-backend weston
  kwin-wayland plasma-workspace plasma-desktop kactivitymanagerd kded5 qtwayland5 xdg-desktop-portal-kde
  qml-module-org-kde-kirigami2 qml-module-qtquick-controls2 qml-module-qtquick-layouts qml-module-org-kde-pipewire
  plasma-wayland-protocols kde-spectacle
)
# Other screenshot tools, measured against Pintravo; no test needs them.
bench_packages=(
  scrot maim flameshot dbus-daemon
)

# A clean Debian root, and a screen reader's view of the program in it.
package_packages=(
  debootstrap dbus-daemon at-spi2-core python3-pyatspi
)

packages=("${run_packages[@]}")
[[ "${1:-run}" == test ]] && packages+=("${test_packages[@]}")
[[ "${1:-run}" == bench ]] && packages+=("${test_packages[@]}" "${bench_packages[@]}")
[[ "${1:-run}" == package ]] && packages+=("${test_packages[@]}" "${package_packages[@]}")

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  echo "Missing Debian packages; run as root, or install them yourself: apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
