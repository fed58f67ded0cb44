"""Pixel checks for the end-to-end scripts (Debian's python3 with Pillow).

  picture_check.py background OUT W H
      writes a W x H picture whose neighbouring pixels all differ
  picture_check.py same PICTURE X Y BACKGROUND BX BY W H
      PICTURE's W x H area at X,Y equals BACKGROUND's at BX,BY
  picture_check.py exact PICTURE 0 0 BACKGROUND BX BY W H
      as same, and PICTURE measures exactly W x H
  picture_check.py band SHOT X Y BACKGROUND BX BY W H
      SHOT shows, at X,Y, BACKGROUND's W x H area at BX,BY under a selection
      band: its 2-pixel frame mixed as NOT(blue XOR beneath), the inside and a
      3-pixel ring around it unchanged
  picture_check.py plain SHOT X Y W H
      SHOT's W x H area at X,Y is of one colour (a panel's face, no picture)
  picture_check.py no_red SHOT X Y W H
      SHOT's W x H area at X,Y has no strong red (a box without the error icon)
Exits 1 with the first differing pixel.
"""
import sys

from PIL import Image

BLUE = (0, 0, 255)
PEN = 2


def pattern(x, y):
    return ((x * 7 + y * 3) & 255, (x * 2 + y * 5 + 40) & 255, ((x ^ y) * 3) & 255)


def not_xor(pen, beneath):
    return tuple(255 - ((p ^ b) & 255) for p, b in zip(pen, beneath))


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def load(path):
    return Image.open(path).convert("RGB")


def main(argv):
    command = argv[1]
    if command == "background":
        width, height = int(argv[3]), int(argv[4])
        picture = Image.new("RGB", (width, height))
        picture.putdata([pattern(x, y) for y in range(height) for x in range(width)])
        picture.save(argv[2])
        return
    if command == "plain":
        shot = load(argv[2])
        x, y, width, height = (int(v) for v in argv[3:7])
        colours = shot.crop((x, y, x + width, y + height)).getcolors(1)
        if colours is None:
            fail(f"the {width} x {height} area at {x},{y} is not of one colour")
        return
    if command == "no_red":
        shot = load(argv[2])
        x, y, width, height = (int(v) for v in argv[3:7])
        area = shot.crop((x, y, x + width, y + height))
        red = next(((i, j) for j in range(height) for i in range(width)
                    if (lambda r, g, b: r > 180 and g < 90 and b < 90)(*area.getpixel((i, j)))), None)
        if red:
            fail(f"a red pixel at {x + red[0]},{y + red[1]}: {area.getpixel(red)}")
        return
    shot, background = load(argv[2]), load(argv[5])
    x, y, bx, by, width, height = (int(v) for v in (argv[3], argv[4], argv[6], argv[7], argv[8], argv[9]))
    if command in ("same", "exact"):
        if command == "exact" and shot.size != (width, height):
            fail(f"size {shot.size}, expected {(width, height)}")
        got = shot.crop((x, y, x + width, y + height))
        want = background.crop((bx, by, bx + width, by + height))
        if got.tobytes() != want.tobytes():
            first = next((i, j) for j in range(height) for i in range(width) if got.getpixel((i, j)) != want.getpixel((i, j)))
            fail(f"pixel {first[0]},{first[1]}: {got.getpixel(first)}, expected {want.getpixel(first)}")
        return
    if command == "band":
        ring = 3
        for j in range(-ring, height + ring):
            for i in range(-ring, width + ring):
                beneath = background.getpixel((bx + i, by + j))
                inside = 0 <= i < width and 0 <= j < height
                on_frame = inside and (i < PEN or j < PEN or i >= width - PEN or j >= height - PEN)
                want = not_xor(BLUE, beneath) if on_frame else beneath
                got = shot.getpixel((x + i, y + j))
                if got != want:
                    fail(f"band pixel {i},{j}: {got}, expected {want} ({'frame' if on_frame else 'picture'})")
        return
    fail(f"unknown command {command}")


main(sys.argv)
