# The maker of Pintravo and how to reach them. Every text that names the maker
# (status bar, tray menu, About box, version data, desktop files) comes from here.
# The addresses live under the reserved .example domain.
set(PINTRAVO_TITLE          "Pintravo V2.0")
set(PINTRAVO_PRODUCT        "Pintravo")
set(PINTRAVO_MAKER          "Morvalen")
set(PINTRAVO_MAKER_URL      "https://www.morvalen.example/")
set(PINTRAVO_SECOND_URL     "https://pintravo.morvalen.example/")
set(PINTRAVO_SUPPORT        "support@morvalen.example")
set(PINTRAVO_NOTICE         "Morvalen 出品")
set(PINTRAVO_CONTACT        "技术支持: support@morvalen.example")

# Desktop integration: the application's id (reverse domain of the maker's
# address) and the date of this version.
set(PINTRAVO_APP_ID         "example.morvalen.Pintravo")
set(PINTRAVO_RELEASE_DATE   "2026-12-15")
