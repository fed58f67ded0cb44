# A Debian package of the installed files: `cpack` in the build folder makes
# pintravo_<version>_<arch>.deb. Library dependencies come from dpkg-shlibdeps;
# Qt's X11 platform plugin is loaded at run time, so it is named by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pintravo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${PINTRAVO_MAKER}")
set(CPACK_PACKAGE_CONTACT "${PINTRAVO_MAKER} <${PINTRAVO_SUPPORT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Screen capture tool: grab a region, crop it, save it as JPEG or BMP")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PINTRAVO_MAKER_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-arphic-uming, xdg-utils")
include(CPack)
