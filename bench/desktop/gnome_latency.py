"""The real program under a headless GNOME Shell, driven as a user drives it:
starts PROGRAM, then CAPTURES times presses and releases "抓取屏幕" and times
from the release to the picker shown on the screen (the Shell shows the
picker's window once it has drawn its first frame), then drags a region to
close it and waits for the main window. Prints one JSON line: the seconds of
each capture, the first one the program's first.

  gnome_latency.py PROGRAM TITLE CAPTURES

The Shell is asked every 5 ms through one connection (org.gnome.Shell.Eval,
opened by the test session's extension): the times hold that much slack.
Needs $MUTTER_INPUT_SOCKET (tests/support/with-gnome.sh --input).
"""
import json
import os
import subprocess
import sys
import time

from gi.repository import Gio, GLib

sys.path.insert(0, os.path.dirname(__file__))
import polling  # noqa: E402

SUPPORT = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "support")
sys.path.insert(0, SUPPORT)
import mutter_input  # noqa: E402

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
socket = os.environ["MUTTER_INPUT_SOCKET"]
PICKER = "捕捉屏幕画面"


def shown(title):
    code = ("global.get_window_actors().filter(a => a.meta_window.get_title() == %s && a.visible"
            " && !a.meta_window.minimized).map(a => { const r = a.meta_window.get_frame_rect();"
            " return [r.x, r.y] })" % json.dumps(title))
    ok, result = bus.call_sync("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                               GLib.Variant("(s)", (code,)), GLib.VariantType("(bs)"), 0, 5000, None).unpack()
    places = json.loads(result) if ok and result else []
    return places[0] if places else None


def wait(what, awaited):
    return polling.wait(what, "gnome_latency", awaited=awaited)


def main():
    program, title, captures = sys.argv[1], sys.argv[2], int(sys.argv[3])
    child = subprocess.Popen([program], stderr=subprocess.DEVNULL)
    try:
        x, y = wait(lambda: shown(title), "the main window")
        scale = 1
        times = []
        for _ in range(captures):
            # The capture button: at 56,32 of the client area, under Qt's own
            # frame of its Wayland window (3 and 30 logical pixels).
            bx, by = x + (3 + 56) * scale, y + (30 + 32) * scale
            mutter_input.send(socket, ["move", str(bx), str(by)])
            time.sleep(0.2)
            mutter_input.send(socket, ["click", str(bx), str(by)])
            released = time.perf_counter()
            wait(lambda: shown(PICKER), f"the picker of capture {len(times) + 1}")
            times.append(time.perf_counter() - released)
            mutter_input.send(socket, ["drag", "100", "200", "300", "400"])
            x, y = wait(lambda: shown(title) if not shown(PICKER) else None,
                        f"the main window back after capture {len(times)}")
            time.sleep(0.3)
        print(json.dumps({"picker_s": times}))
    finally:
        child.terminate()
        child.wait()


if __name__ == "__main__":
    main()
