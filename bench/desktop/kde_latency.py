"""The real program under a headless KWin (tests/support/with-kde.sh), driven
as a user drives it: starts PROGRAM, then CAPTURES times clicks "抓取屏幕" and
times from the release to the picker listed by KWin, then drags a region to
close it and waits for the main window. Prints one JSON line: the seconds of
each capture, the first one the program's first.

  kde_latency.py PROGRAM TITLE CAPTURES

KWin lists a window once its first frame has come (it maps the window then);
it is asked every 5 ms over one connection, so the times hold that much slack
and a list call's time. The pointer is KWin's fake input: one `kde_input
serve` ($KDE_INPUT) for the whole run, as in the tests. The output's scale is
$SCALE (1).
"""
import json
import os
import re
import subprocess
import sys
import time

from gi.repository import Gio, GLib

sys.path.insert(0, os.path.dirname(__file__))
import polling  # noqa: E402

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
PICKER = "捕捉屏幕画面"
scale = int(os.environ.get("SCALE", "1"))


def call(path, interface, method, args):
    return bus.call_sync("org.kde.KWin", path, interface, method, args, None, 0, 5000, None).unpack()


def shown(title):
    """Where KWin shows the window titled `title` (logical x, y), or None."""
    matches = call("/WindowsRunner", "org.kde.krunner1", "Match", GLib.Variant("(s)", ("window",)))[0]
    for match in matches:
        if match[1] != title:
            continue
        uuid = re.sub(r"^\d+_", "", match[0])
        info = call("/KWin", "org.kde.KWin", "getWindowInfo", GLib.Variant("(s)", (uuid,)))[0]
        if info.get("caption") == title and not info.get("minimized"):
            return round(info["x"]), round(info["y"])
    return None


def wait(what):
    return polling.wait(what, "kde_latency")


def main():
    program, title, captures = sys.argv[1], sys.argv[2], int(sys.argv[3])
    pointer = subprocess.Popen([os.environ["KDE_INPUT"], "serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def send(*words):
        pointer.stdin.write(" ".join(str(w) for w in words) + "\n")
        pointer.stdin.flush()
        answer = pointer.stdout.readline().strip()
        if answer != "done":
            raise SystemExit(f"kde_latency: kde_input: {answer}")

    if pointer.stdout.readline().strip() != "ready":
        raise SystemExit("kde_latency: kde_input did not start")
    child = subprocess.Popen([program], stderr=subprocess.DEVNULL)
    try:
        x, y = wait(lambda: shown(title))
        times = []
        for _ in range(captures):
            # The capture button: at 56,32 of the client area (KWin draws no
            # borders in the test session).
            bx, by = (x + 56) * scale, (y + 32) * scale
            send("move", bx, by)
            time.sleep(0.2)
            send("click", bx, by)
            released = time.perf_counter()
            wait(lambda: shown(PICKER))
            times.append(time.perf_counter() - released)
            send("drag", 100, 200, 300, 400)
            x, y = wait(lambda: shown(title) if not shown(PICKER) else None)
            time.sleep(0.3)
        print(json.dumps({"picker_s": times}))
    finally:
        child.terminate()
        child.wait()
        pointer.stdin.close()
        pointer.wait()


if __name__ == "__main__":
    main()
