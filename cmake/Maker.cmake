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
