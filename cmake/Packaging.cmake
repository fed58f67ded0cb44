# A Debian package of the installed files: `cpack` in the build folder makes
# pintravo_<version>_<arch>.deb. It must run in the build tree it was
# configured in: the generated CPack files hold that tree's absolute paths.
#
# Library dependencies come from dpkg-shlibdeps. What the program loads at run
# time without linking to it is named by hand:
# - a Chinese font, since the whole interface is Chinese: the alternatives are
#   the faces start-up substitutes for 宋体, in the same order;
# - Qt's Chinese translations, for the texts of Qt's own dialogs and buttons;
# - Qt's Wayland platform, which a Wayland session starts the program on.
# The X11 platform and the JPEG image plugin ship in libqt6gui6 itself.
# scripts/check-package.sh installs the package into clean Debian roots and
# lists the packages the running program loads from.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pintravo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${PINTRAVO_MAKER}")
set(CPACK_PACKAGE_CONTACT "${PINTRAVO_MAKER} <${PINTRAVO_SUPPORT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen capture tool: grab a region, crop it, save it as JPEG or BMP")
set(CPACK_PACKAGE_DESCRIPTION "\
Pintravo freezes the primary screen and lets you drag a rectangle over it;
the rectangle becomes a picture that you can crop further, save as a JPEG or
BMP file, or put on the clipboard. An icon in the system tray hides and brings
back its window. The interface is in Chinese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PINTRAVO_MAKER_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-arphic-uming | fonts-noto-cjk | fonts-wqy-zenhei, qt6-translations-l10n, qt6-wayland")
# The browser for the maker's links (xdg-open), and the desktop portal a
# Wayland session captures the screen through.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, xdg-desktop-portal")
include(CPack)
