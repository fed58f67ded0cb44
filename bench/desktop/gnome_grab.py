"""GNOME Shell's own screenshot of the whole screen, as a program allowed to
call it gets it: org.gnome.Shell.Screenshot from the name org.gnome.Screenshot,
into a PNG file in the runtime folder (a tmpfs where a session has one).
Prints the seconds of each of N calls as JSON, after one untimed call.

  gnome_grab.py N
"""
import json
import os
import sys
import time

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
              GLib.Variant("(su)", ("org.gnome.Screenshot", 4)), None, 0, 5000, None)
path = os.path.join(os.environ.get("XDG_RUNTIME_DIR", "/tmp"), "bench-shot.png")


def shot():
    ok, _ = bus.call_sync("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
                          "Screenshot", GLib.Variant("(bbs)", (False, False, path)), GLib.VariantType("(bs)"),
                          0, 30000, None).unpack()
    if not ok:
        raise SystemExit("gnome_grab: the Shell took no screenshot")


shot()
times = []
for _ in range(int(sys.argv[1])):
    begin = time.perf_counter()
    shot()
    times.append(time.perf_counter() - begin)
os.remove(path)
print(json.dumps({"shell_screenshot_s": times}))
