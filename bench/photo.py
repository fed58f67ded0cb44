"""Writes a photo-like picture of W x H pixels, the same on every run:

    /usr/bin/python3 bench/photo.py OUT.png W H

A landscape of sorts: a sky gradient over fields, cloudy light and shade and
texture at several scales, textured shapes with soft edges, and fine grain, so that a
JPEG encoder meets what a photograph gives it rather than flat faces. Built
from a seeded generator with Pillow only (Debian's python3-pil).
"""
import random
import sys

from PIL import Image, ImageDraw, ImageFilter

SEED = 20261215


def noise(rng, width, height, cell, mode="RGB"):
    """Random values on a grid of `cell` pixels, smoothly enlarged."""
    w, h = width // cell + 2, height // cell + 2
    small = Image.frombytes(mode, (w, h), rng.randbytes(w * h * len(mode)))
    return small.resize((width + 2 * cell, height + 2 * cell), Image.BICUBIC).crop(
        (cell, cell, width + cell, height + cell)).convert("RGB")


def gradient(width, height, top, bottom):
    ramp = Image.linear_gradient("L").resize((width, height))
    return Image.composite(Image.new("RGB", (width, height), bottom), Image.new("RGB", (width, height), top), ramp)


def photo(width, height):
    rng = random.Random(SEED)
    scale = max(width, height) / 1920
    # Sky above a horizon at 40 % of the height, fields below it.
    horizon = int(height * 0.4)
    picture = gradient(width, height, (60, 110, 190), (215, 225, 235))
    ground = gradient(width, height - horizon, (120, 140, 70), (70, 60, 40))
    picture.paste(ground, (0, horizon))

    # Light and shade in colour at a large scale, detail in brightness below it.
    picture = Image.blend(picture, noise(rng, width, height, int(300 * scale)), 0.18)
    for cell, weight in ((60, 0.18), (14, 0.14), (3, 0.10)):
        picture = Image.blend(picture, noise(rng, width, height, max(2, int(cell * scale)), "L"), weight)

    # Things in the scene: overlapping shapes, each with a texture of its own.
    shapes = Image.new("RGB", (width, height))
    mask = Image.new("L", (width, height))
    draw, draw_mask = ImageDraw.Draw(shapes), ImageDraw.Draw(mask)
    for _ in range(40):
        x, y = rng.randrange(width), rng.randrange(horizon - height // 10, height)
        r = int(rng.randrange(20, 200) * scale)
        colour = tuple(rng.randrange(40, 220) for _ in range(3))
        box = (x - r, y - r // 2, x + r, y + r // 2)
        shape = draw.ellipse if rng.random() < 0.5 else draw.rectangle
        shape(box, fill=colour)
        (draw_mask.ellipse if shape == draw.ellipse else draw_mask.rectangle)(box, fill=rng.randrange(150, 256))
    mask = mask.filter(ImageFilter.GaussianBlur(2 * scale)) # edges a lens would give
    texture = Image.blend(shapes, noise(rng, width, height, max(2, int(5 * scale)), "L"), 0.25)
    picture = Image.composite(texture, picture, mask)

    # Sensor grain: a little noise in every pixel.
    grain = Image.frombytes("L", (width, height), rng.randbytes(width * height)).convert("RGB")
    return Image.blend(picture, grain, 0.04)


def main(argv):
    out, width, height = argv[1], int(argv[2]), int(argv[3])
    photo(width, height).save(out)


if __name__ == "__main__":
    main(sys.argv)
