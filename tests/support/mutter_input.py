"""Drives the pointer and keyboard of a headless GNOME Shell through Mutter's
remote desktop D-Bus API (tests/support/with-gnome.sh --input starts the
server and gives $MUTTER_INPUT_SOCKET).

  mutter_input.py SOCKET serve               holds the remote desktop session
  mutter_input.py SOCKET move X Y
  mutter_input.py SOCKET click X Y [BUTTON]
  mutter_input.py SOCKET drag X1 Y1 X2 Y2 [BUTTON]
  mutter_input.py SOCKET key KEYSYM

Positions are the monitor's device pixels, through a screen cast stream of
the monitor (Mutter places absolute pointer motion in a stream's picture);
BUTTON is 1 (left, the default), 2 (middle) or 3 (right); KEYSYM an X keysym in
hex (ff0d: Return). Mutter ends a remote desktop session when the connection
that made it closes, and its seat has a keyboard only while one runs, so the
server keeps one for the whole session and the other commands hand it their
events over SOCKET; each returns once Mutter has taken them.
"""
import os
import socket
import sys
import time

STEPS = 8  # moves along a drag, so that clients see a motion between press and release
BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}  # evdev's BTN_LEFT, BTN_MIDDLE, BTN_RIGHT
MONITOR = "Meta-0"  # the headless Shell's virtual monitor


class Session:
    def __init__(self):
        from gi.repository import Gio, GLib
        self.GLib = GLib
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        self.desktop = self.call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                                 "org.gnome.Mutter.RemoteDesktop", "CreateSession", reply="(o)")[0]
        session_id = self.call("org.gnome.Mutter.RemoteDesktop", self.desktop, "org.freedesktop.DBus.Properties",
                               "Get", GLib.Variant("(ss)", ("org.gnome.Mutter.RemoteDesktop.Session", "SessionId")))[0]
        cast = self.call("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast", "org.gnome.Mutter.ScreenCast",
                         "CreateSession",
                         GLib.Variant("(a{sv})", ({"remote-desktop-session-id": GLib.Variant("s", session_id)},)),
                         reply="(o)")[0]
        self.stream = self.call("org.gnome.Mutter.ScreenCast", cast, "org.gnome.Mutter.ScreenCast.Session",
                                "RecordMonitor", GLib.Variant("(sa{sv})", (MONITOR, {})), reply="(o)")[0]
        self.notify("Start")
        # The seat offers clients a keyboard once the session has used one, as
        # a desktop's seat always does: wl-paste and the clipboard need it.
        self.key(0xffe1, True)  # Shift
        self.key(0xffe1, False)

    def call(self, dest, path, interface, method, args=None, reply=None):
        from gi.repository import Gio
        return self.bus.call_sync(dest, path, interface, method, args,
                                  self.GLib.VariantType(reply) if reply else None,
                                  Gio.DBusCallFlags.NONE, 10000, None).unpack()

    def notify(self, method, signature=None, *args):
        self.call("org.gnome.Mutter.RemoteDesktop", self.desktop, "org.gnome.Mutter.RemoteDesktop.Session", method,
                  self.GLib.Variant(signature, args) if signature else None)

    def move(self, x, y):
        self.notify("NotifyPointerMotionAbsolute", "(sdd)", self.stream, float(x), float(y))

    def button(self, button, pressed):
        self.notify("NotifyPointerButton", "(ib)", BUTTONS[button], pressed)

    def key(self, keysym, pressed):
        self.notify("NotifyKeyboardKeysym", "(ub)", keysym, pressed)

    def run(self, words):
        command, numbers = words[0], [int(w, 16) if words[0] == "key" else int(w) for w in words[1:]]
        if command == "move":
            self.move(*numbers)
        elif command == "click":
            x, y, button = (numbers + [1])[:3]
            self.move(x, y)
            time.sleep(0.05)
            self.button(button, True)
            time.sleep(0.05)
            self.button(button, False)
        elif command == "drag":
            x1, y1, x2, y2, button = (numbers + [1])[:5]
            self.move(x1, y1)
            time.sleep(0.05)
            self.button(button, True)
            for step in range(1, STEPS + 1):
                time.sleep(0.02)
                self.move(x1 + (x2 - x1) * step // STEPS, y1 + (y2 - y1) * step // STEPS)
            time.sleep(0.05)
            self.button(button, False)
        elif command == "key":
            self.key(numbers[0], True)
            self.key(numbers[0], False)
        else:
            raise ValueError(f"unknown command {command}")


def serve(path):
    session = Session()
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path + ".new")
    os.rename(path + ".new", path)  # the socket shows once the session runs
    listener.listen(4)
    while True:
        connection, _ = listener.accept()
        with connection:
            words = connection.makefile().readline().split()
            try:
                session.run(words)
                connection.sendall(b"ok\n")
            except Exception as error:  # the caller reports it; the session goes on
                connection.sendall(f"{error}\n".encode())


def send(path, words):
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.connect(path)
    with connection:
        connection.sendall((" ".join(words) + "\n").encode())
        answer = connection.makefile().readline().strip()
    if answer != "ok":
        raise SystemExit(f"mutter_input: {' '.join(words)}: {answer or 'no answer'}")


def main():
    path, command = sys.argv[1], sys.argv[2:]
    if command == ["serve"]:
        serve(path)
    else:
        send(path, command)


if __name__ == "__main__":
    main()
