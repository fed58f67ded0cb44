#!/usr/bin/python3
"""Renders the 32 x 32 program icon at the larger sizes desktops ask for.

The drawing is pixel art, so larger renderings scale it by whole pixels
(nearest neighbour): the same drawing, crisp at every size. Rewrites
resources/icons/hicolor/<size>x<size>/pintravo.png; run it after draw_assets.py.
"""
from pathlib import Path

from PIL import Image

HERE = Path(__file__).resolve().parent.parent
SIZES = (32, 48, 64, 128, 256)


def main():
    icon = Image.open(HERE / "icons" / "pintravo.png").convert("RGBA")
    for size in SIZES:
        target = HERE / "icons" / "hicolor" / f"{size}x{size}" / "pintravo.png"
        target.parent.mkdir(parents=True, exist_ok=True)
        icon.resize((size, size), Image.NEAREST).save(target, optimize=True)


if __name__ == "__main__":
    main()
