"""Drives the virtual pointer of a Wayland compositor through wayvnc's UNIX
socket (tests/support/with-sway.sh --vnc gives $WAYVNC_SOCKET), speaking just
enough RFB (version 3.8, no security) to send pointer events.

  rfb_pointer.py SOCKET move X Y
  rfb_pointer.py SOCKET click X Y [BUTTON]
  rfb_pointer.py SOCKET drag X1 Y1 X2 Y2 [BUTTON]
  rfb_pointer.py SOCKET key KEYSYM

Positions are the output's device pixels; BUTTON is 1 (left, the default),
2 (middle) or 3 (right). KEYSYM is an X keysym in hex (ff0d: Return), pressed
and released on wayvnc's virtual keyboard. Returns once wayvnc has handled
every event sent.
"""
import socket
import struct
import sys

STEPS = 8  # moves along a drag, so that clients see a motion between press and release


def receive(connection, size):
    data = b""
    while len(data) < size:
        chunk = connection.recv(size - len(data))
        if not chunk:
            raise SystemExit("rfb_pointer: wayvnc closed the connection")
        data += chunk
    return data


def open_session(path):
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.connect(path)
    version = receive(connection, 12)
    if not version.startswith(b"RFB 003."):
        raise SystemExit(f"rfb_pointer: not an RFB server: {version!r}")
    connection.sendall(b"RFB 003.008\n")
    count = receive(connection, 1)[0]
    if count == 0:
        reason_length = struct.unpack(">I", receive(connection, 4))[0]
        raise SystemExit(f"rfb_pointer: refused: {receive(connection, reason_length).decode(errors='replace')}")
    if 1 not in receive(connection, count):
        raise SystemExit("rfb_pointer: the server wants a password")
    connection.sendall(bytes([1]))
    if struct.unpack(">I", receive(connection, 4))[0] != 0:
        raise SystemExit("rfb_pointer: security handshake failed")
    connection.sendall(bytes([1]))  # ClientInit: share the desktop
    width, height = struct.unpack(">HH", receive(connection, 4))
    pixel_format = receive(connection, 16)
    name_length = struct.unpack(">I", receive(connection, 4))[0]
    receive(connection, name_length)
    return connection, width, height, pixel_format[0] // 8


def pointer(connection, mask, x, y):
    connection.sendall(struct.pack(">BBHH", 5, mask, x, y))


def key(connection, keysym):
    for down in (1, 0):
        connection.sendall(struct.pack(">BBxxI", 4, down, keysym))


def settle(connection, bytes_per_pixel):
    """Waits until the server has handled every message before this one: it
    answers a full update request in order, after them."""
    connection.sendall(struct.pack(">BBHHHH", 3, 0, 0, 0, 1, 1))
    message = receive(connection, 1)[0]
    if message != 0:
        raise SystemExit(f"rfb_pointer: unexpected server message {message}")
    receive(connection, 1)
    rectangles = struct.unpack(">H", receive(connection, 2))[0]
    for _ in range(rectangles):
        _, _, w, h, encoding = struct.unpack(">HHHHi", receive(connection, 12))
        if encoding != 0:
            raise SystemExit(f"rfb_pointer: unexpected encoding {encoding}")
        receive(connection, w * h * bytes_per_pixel)


def main(argv):
    if len(argv) < 4:
        raise SystemExit(__doc__)
    path, command = argv[1], argv[2]
    numbers = [int(v, 16 if command == "key" else 10) for v in argv[3:]]
    connection, _, _, bytes_per_pixel = open_session(path)
    if command == "key":
        key(connection, numbers[0])
    elif command == "move":
        pointer(connection, 0, *numbers[:2])
    elif command == "click":
        x, y = numbers[:2]
        mask = 1 << ((numbers[2] if len(numbers) > 2 else 1) - 1)
        pointer(connection, 0, x, y)
        pointer(connection, mask, x, y)
        pointer(connection, 0, x, y)
    elif command == "drag":
        x1, y1, x2, y2 = numbers[:4]
        mask = 1 << ((numbers[4] if len(numbers) > 4 else 1) - 1)
        pointer(connection, 0, x1, y1)
        pointer(connection, mask, x1, y1)
        for step in range(1, STEPS + 1):
            pointer(connection, mask, x1 + (x2 - x1) * step // STEPS, y1 + (y2 - y1) * step // STEPS)
        pointer(connection, 0, x2, y2)
    else:
        raise SystemExit(__doc__)
    settle(connection, bytes_per_pixel)
    connection.close()


if __name__ == "__main__":
    main(sys.argv)
