#!/usr/bin/python3
"""Checks a screenshot of the About box: the logo, pixel for pixel against the
JPEG file decoded here, and the colour each of the six links is drawn in.

    about_shot.py SHOT X Y LOGO COLOURS

X, Y: the box's client area on the screen. COLOURS: six words, the colours of
cwHyperLink1 ... cwHyperLink6 (blue, red or fuchsia).
"""
import sys

from PIL import Image

COLOURS = {"blue": (0, 0, 255), "red": (255, 0, 0), "fuchsia": (255, 0, 255)}
# Where each link sits in Panel1, which sits at (8, 8) in the client area.
LINKS = {1: (8, 92), 2: (8, 72), 3: (168, 50), 4: (8, 114), 5: (8, 136), 6: (168, 74)}
LOGO_AT = (8 + 8, 8 + 8)


def main():
    shot_path, x, y, logo_path, colours = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5:]
    shot = Image.open(shot_path).convert("RGB")
    failures = []

    logo = Image.open(logo_path).convert("RGB")
    worst = 0
    for ly in range(logo.height):
        for lx in range(logo.width):
            a = shot.getpixel((x + LOGO_AT[0] + lx, y + LOGO_AT[1] + ly))
            b = logo.getpixel((lx, ly))
            worst = max(worst, *(abs(p - q) for p, q in zip(a, b)))
    if worst > 2:
        failures.append(f"logo differs from {logo_path} by up to {worst}")

    for number, name in enumerate(colours, start=1):
        want = COLOURS[name]
        left, top = x + 8 + LINKS[number][0], y + 8 + LINKS[number][1]
        # The underline: a row of the link's colour starting 3 pixels in.
        run, row = 0, None
        for ry in range(top, top + 15):
            length = 0
            while shot.getpixel((left + 3 + length, ry)) == want:
                length += 1
            if length > run:
                run, row = length, ry
        if run < 30:
            failures.append(f"cwHyperLink{number}: no {name} underline at ({left}, {top})")
            continue
        others = {c for c in COLOURS.values() if c != want}
        for ry in range(top, top + 15):
            for rx in range(left, left + run + 6):
                if shot.getpixel((rx, ry)) in others:
                    failures.append(f"cwHyperLink{number}: {shot.getpixel((rx, ry))} at ({rx}, {ry}), expected {name} alone")
                    break
    for failure in failures:
        print(f"{shot_path}: {failure}", file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
