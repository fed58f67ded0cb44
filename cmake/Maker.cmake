# The maker of Pintravo and how to reach them. Every text that names the maker
# or the program (title, status bar, tray menu, About box, version data,
# desktop files, the Debian package) comes from here: the program reads them
# from the generated MakerInfo.h, the test scripts from the generated
# maker-values.sh. (The lettering of the About box's logo is part of the
# picture, drawn by resources/tools/draw_assets.py.)
# The addresses live under the reserved .example domain.
set(PINTRAVO_TITLE          "Pintravo V2.0")
set(PINTRAVO_PRODUCT        "Pintravo")
set(PINTRAVO_MAKER          "Morvalen")
set(PINTRAVO_MAKER_URL      "https://www.morvalen.example/")
set(PINTRAVO_SECOND_URL     "https://pintravo.example/")
set(PINTRAVO_SUPPORT        "support@morvalen.example")
set(PINTRAVO_NOTICE         "Morvalen 出品")
set(PINTRAVO_CONTACT        "技术支持: support@morvalen.example")
# The tray menu's entry that opens the maker's main address.
set(PINTRAVO_SITE_ENTRY     "登陆${PINTRAVO_MAKER}网")
# The About box: the notice beside the logo and the captions of its six links.
# Two of them show the addresses above (host names alone), so they follow them.
set(PINTRAVO_ABOUT_NOTICE      "Morvalen 版权所有")
set(PINTRAVO_ABOUT_MESSENGER1  "QQ: 0005550101")
set(PINTRAVO_ABOUT_MESSENGER2  "QQ: 0005550102")
string(REGEX REPLACE "^[a-z]+://([^/]+).*$" "\\1" PINTRAVO_ABOUT_MAIN_SITE "${PINTRAVO_MAKER_URL}")
string(REGEX REPLACE "^[a-z]+://([^/]+).*$" "\\1" PINTRAVO_ABOUT_SECOND_SITE "${PINTRAVO_SECOND_URL}")
set(PINTRAVO_ABOUT_THIRD_SITE  "bbs.morvalen.example")
set(PINTRAVO_ABOUT_TELEPHONE   "电话: 000-5550-0100/0101")

# Desktop integration: the application's id (reverse domain of the maker's
# address) and the date of this version.
set(PINTRAVO_APP_ID         "example.morvalen.Pintravo")
set(PINTRAVO_RELEASE_DATE   "2026-12-15")
