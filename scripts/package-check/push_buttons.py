"""Reads a running program's open dialog through the accessibility bus (AT-SPI),
as a screen reader would.

  push_buttons.py APPLICATION
      prints the title of APPLICATION's dialog on screen, then the names of the
      push buttons on it, one per line

Exits 1 when the application or a dialog on screen is not there. Needs
AT_SPI_BUS_ADDRESS or a session bus that leads to the accessibility bus.
"""
import sys

import pyatspi


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def push_buttons(accessible):
    for child in accessible:
        if child is None or not showing(child):
            continue
        if child.getRole() == pyatspi.ROLE_PUSH_BUTTON:
            yield child.name
        yield from push_buttons(child)


def main(application):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.name != application:
            continue
        for window in app:
            if window.getRole() == pyatspi.ROLE_DIALOG and showing(window):
                print(window.name)
                for name in push_buttons(window):
                    print(name)
                return 0
        print(f"{application} shows no dialog", file=sys.stderr)
        return 1
    print(f"{application} is not on the accessibility bus", file=sys.stderr)
    return 1


sys.exit(main(sys.argv[1]))
