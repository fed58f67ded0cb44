"""Asks a headless GNOME Shell (tests/support/with-gnome.sh) on the session bus
what a test needs to know or set, apart from input (mutter_input.py).

  gnome_shell.py screenshot FILE     the whole screen, as the Shell's own
                                     screenshot (no pointer), into FILE (PNG)
  gnome_shell.py eval CODE           runs CODE in the Shell, prints its result
  gnome_shell.py windows             one line per window that shows:
                                     x y width height kind focused<TAB>title:
                                     the client area in the screen's device
                                     pixels, x11 or wayland, 1 if it has the focus
  gnome_shell.py scale S             the monitor's scale (1 or 2)
  gnome_shell.py permission yes|no   the screenshot portal's answer for every
                                     program outside a sandbox, stored ahead
  gnome_shell.py ready               status 0 once the Shell answers, out of its overview

The screenshot is taken under org.gnome.Screenshot, a name the Shell lets
call it; eval needs the Shell's unsafe mode (the test session's extension).
"""
import json
import sys

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(dest, path, interface, method, args=None, reply=None, timeout=20000):
    return bus.call_sync(dest, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, timeout, None).unpack()


def shell_eval(code):
    ok, result = call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                      GLib.Variant("(s)", (code,)), "(bs)")
    if not ok:
        raise SystemExit(f"gnome_shell: the Shell did not run the code: {result}")
    return json.loads(result) if result else None


def screenshot(path):
    call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
         GLib.Variant("(su)", ("org.gnome.Screenshot", 4)), "(u)")
    ok, _ = call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
                 "Screenshot", GLib.Variant("(bbs)", (False, False, path)), "(bs)")
    if not ok:
        raise SystemExit("gnome_shell: the Shell took no screenshot")


# The client area of each window: Mutter frames X windows itself; a Wayland
# window's frame is the window's own surface, whose decoration Qt draws inside
# it, so the script leaves that to its caller. Hidden and minimised windows
# are left out.
WINDOWS = """
global.get_window_actors().map(a => a.meta_window).filter(w => !w.minimized && !w.is_hidden() && w.showing_on_its_workspace())
  .map(w => { const r = w.frame_rect_to_client_rect(w.get_frame_rect());
              return [r.x, r.y, r.width, r.height, w.get_client_type(), w.has_focus(), w.get_title() || ''] })
"""


def windows():
    for x, y, width, height, client_type, focused, title in shell_eval(WINDOWS):
        print(f"{x} {y} {width} {height} {'x11' if client_type == 1 else 'wayland'} {int(focused)}\t{title}")


def scale(factor):
    serial, monitors, _, _ = call("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                                  "org.gnome.Mutter.DisplayConfig", "GetCurrentState")
    monitor, modes, _ = monitors[0]  # (connector, vendor, product, serial), its modes, its properties
    mode = next(m for m in modes if m[6].get("is-current"))
    call("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig", "org.gnome.Mutter.DisplayConfig",
         "ApplyMonitorsConfig",
         GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})",
                      (serial, 1, [(0, 0, float(factor), 0, True, [(monitor[0], mode[0], {})])], {})))


def permission(answer):
    call("org.freedesktop.impl.portal.PermissionStore", "/org/freedesktop/impl/portal/PermissionStore",
         "org.freedesktop.impl.portal.PermissionStore", "SetPermission",
         GLib.Variant("(sbssas)", ("screenshot", True, "screenshot", "", [answer])))


def ready():
    return shell_eval("Main.layoutManager._startingUp === false && !Main.overview.visible && !Main.overview.animationInProgress") is True


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "screenshot":
        screenshot(args[0])
    elif command == "eval":
        print(json.dumps(shell_eval(args[0])))
    elif command == "windows":
        windows()
    elif command == "scale":
        scale(args[0])
    elif command == "permission":
        permission(args[0])
    elif command == "ready":
        if not ready():
            shell_eval("Main.overview.hide()")
            sys.exit(1)
    else:
        raise SystemExit(f"gnome_shell: unknown command {command}")


if __name__ == "__main__":
    try:
        main()
    except GLib.Error as error:
        raise SystemExit(f"gnome_shell: {error.message}")
