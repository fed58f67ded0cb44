#!/usr/bin/python3
"""Draws Pintravo's program icon and button glyphs as 32 x 32 palette PNGs,
and the maker's logo for the About box as a 130 x 60 JPEG.

Run it from anywhere with Debian's python3 (Pillow: python3-pil); it rewrites the
files under resources/icons and resources/glyphs, and the logo next to the About
box's form description. Each glyph's background colour, the colour of its
lower-left pixel, is stored as the transparent one.
"""
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

HERE = Path(__file__).resolve().parent.parent
WHITE = (255, 255, 255)
LIGHT_GREY = (192, 192, 192)
BLACK = (0, 0, 0)

# 3 x 5 pixel letters for the EXIT sign.
LETTERS = {
    "E": ["111", "100", "110", "100", "111"],
    "X": ["101", "101", "010", "101", "101"],
    "I": ["111", "010", "010", "010", "111"],
    "T": ["111", "010", "010", "010", "010"],
    "O": ["111", "101", "101", "101", "111"],
    "F": ["111", "100", "110", "100", "100"],
}


def canvas(background):
    image = Image.new("RGB", (32, 32), background)
    return image, ImageDraw.Draw(image)


def save(image, background, path, colours=256):
    """Saves as a palette PNG of at most `colours` entries, background transparent."""
    palette_image = image.quantize(colors=colours, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    palette = palette_image.getpalette()[: colours * 3]
    index = None
    for i in range(len(palette) // 3):
        if tuple(palette[i * 3 : i * 3 + 3]) == background:
            index = i
            break
    path.parent.mkdir(parents=True, exist_ok=True)
    if index is None:
        palette_image.save(path, optimize=False)
    else:
        palette_image.save(path, transparency=index, optimize=False)


def text(draw, x, y, word, colour):
    for letter in word:
        for row, bits in enumerate(LETTERS[letter]):
            for column, bit in enumerate(bits):
                if bit == "1":
                    draw.point((x + column, y + row), fill=colour)
        x += 4


def capture_glyph():
    """A hand grabbing a yellow tile."""
    image, d = canvas(WHITE)
    d.rectangle((12, 3, 29, 20), fill=(255, 220, 0), outline=(150, 110, 0))
    d.line((14, 5, 27, 5), fill=(255, 245, 150))
    skin, edge = (246, 196, 150), (150, 90, 50)
    d.polygon([(2, 30), (2, 20), (7, 14), (12, 12), (16, 12), (18, 15), (14, 17), (17, 19), (17, 23), (11, 28), (8, 30)], fill=skin, outline=edge)
    for y in (14, 17, 20):  # fingers curled over the tile's edge
        d.rectangle((13, y, 19, y + 2), fill=skin, outline=edge)
    d.line((5, 22, 10, 18), fill=edge)
    return image, WHITE


def save_glyph():
    """A blue diskette."""
    image, d = canvas(WHITE)
    d.polygon([(3, 3), (26, 3), (29, 6), (29, 29), (3, 29)], fill=(30, 70, 200), outline=(10, 30, 110))
    d.rectangle((9, 3, 23, 12), fill=(200, 200, 210), outline=(90, 90, 110))
    d.rectangle((18, 5, 21, 10), fill=(30, 70, 200))
    d.rectangle((7, 17, 25, 29), fill=(250, 250, 250), outline=(10, 30, 110))
    for y in (20, 23, 26):
        d.line((9, y, 23, y), fill=(150, 160, 200))
    return image, WHITE


def clipboard_glyph():
    """A violet folder holding a picture."""
    image, d = canvas(LIGHT_GREY)
    violet, dark = (150, 80, 200), (80, 30, 120)
    d.polygon([(2, 8), (11, 8), (13, 11), (29, 11), (29, 28), (2, 28)], fill=violet, outline=dark)
    d.rectangle((8, 4, 25, 19), fill=(130, 200, 255), outline=(40, 40, 40))
    d.polygon([(9, 19), (15, 12), (19, 16), (21, 14), (25, 19)], fill=(40, 160, 60))
    d.ellipse((19, 6, 23, 10), fill=(255, 210, 0))
    d.polygon([(2, 15), (29, 15), (29, 28), (2, 28)], fill=(180, 120, 230), outline=dark)
    return image, LIGHT_GREY


def about_glyph():
    """A globe, a page and a yellow question mark; sixteen colours."""
    image, d = canvas(LIGHT_GREY)
    d.rectangle((14, 2, 28, 22), fill=WHITE, outline=BLACK)
    for y in (6, 9, 12, 15, 18):
        d.line((16, y, 26, y), fill=(128, 128, 128))
    d.ellipse((2, 12, 20, 30), fill=(0, 0, 255), outline=(0, 0, 128))
    d.polygon([(6, 16), (11, 15), (12, 19), (8, 22), (5, 20)], fill=(0, 128, 0))
    d.polygon([(13, 23), (17, 21), (18, 26), (14, 28)], fill=(0, 128, 0))
    qm = ["01110", "10001", "00001", "00010", "00100", "00100", "00000", "00100"]
    for row, bits in enumerate(qm):
        for column, bit in enumerate(bits):
            if bit == "1":
                d.rectangle((21 + column, 14 + row * 2, 21 + column, 15 + row * 2), fill=(255, 255, 0))
    return image, LIGHT_GREY


def exit_glyph():
    """A red stop sign reading EXIT."""
    image, d = canvas(WHITE)
    octagon = [(10, 1), (21, 1), (30, 10), (30, 21), (21, 30), (10, 30), (1, 21), (1, 10)]
    d.polygon(octagon, fill=(200, 0, 0), outline=(110, 0, 0))
    d.polygon([(11, 3), (20, 3), (28, 11), (28, 20), (20, 28), (11, 28), (3, 20), (3, 11)], outline=WHITE)
    text(d, 9, 13, "EXIT", WHITE)
    return image, WHITE


def off_glyph():
    """A wall switch in its frame, the lever down, labelled OFF."""
    image, d = canvas(LIGHT_GREY)
    d.rectangle((4, 1, 27, 30), fill=(236, 236, 228), outline=(64, 64, 64))  # the frame
    d.line((5, 2, 26, 2), fill=WHITE)
    d.line((5, 2, 5, 29), fill=WHITE)
    d.line((6, 29, 26, 29), fill=(150, 150, 144))
    d.line((26, 3, 26, 29), fill=(150, 150, 144))
    text(d, 10, 4, "OFF", (200, 0, 0))
    d.rectangle((11, 11, 20, 27), fill=(40, 40, 40), outline=BLACK)  # the slot
    d.rectangle((12, 19, 19, 26), fill=(210, 30, 30), outline=(110, 0, 0))  # the lever, down
    d.line((13, 20, 18, 20), fill=(255, 120, 110))
    return image, LIGHT_GREY


LOGO_NAVY = (20, 40, 110)
LOGO_TEAL = (0, 120, 170)
LOGO_ORANGE = (255, 140, 0)


def font(name, size):
    try:
        return ImageFont.truetype(f"/usr/share/fonts/truetype/dejavu/{name}", size)
    except OSError:
        return ImageFont.load_default()


def logo():
    """The maker's logo: a teal badge with a white M, the name and a rule."""
    image = Image.new("RGB", (130, 60), WHITE)
    d = ImageDraw.Draw(image)
    for y in range(60):  # white at the top to a pale blue at the foot
        shade = round(y * 18 / 59)
        d.line((0, y, 129, y), fill=(255 - shade, 255 - shade // 2, 255))
    d.rounded_rectangle((4, 4, 55, 55), radius=9, fill=LOGO_TEAL, outline=LOGO_NAVY, width=2)
    d.line([(14, 43), (14, 16), (29, 34), (44, 16), (44, 43)], fill=WHITE, width=6, joint="curve")
    d.rectangle((60, 31, 126, 35), fill=LOGO_ORANGE)
    d.text((59, 9), "Morvalen", font=font("DejaVuSans-Bold.ttf", 13), fill=LOGO_NAVY)
    d.text((61, 39), "SOFTWARE", font=font("DejaVuSans.ttf", 10), fill=(90, 90, 90))
    return image


def program_icon():
    """A red film strip over a pale orange page."""
    image, d = canvas(WHITE)
    d.polygon([(6, 2), (21, 2), (27, 8), (27, 30), (6, 30)], fill=(255, 214, 160), outline=(190, 120, 60))
    d.polygon([(21, 2), (21, 8), (27, 8)], fill=(240, 180, 120), outline=(190, 120, 60))
    d.rectangle((1, 11, 30, 22), fill=(200, 20, 20), outline=(110, 0, 0))
    for x in range(3, 30, 4):
        d.rectangle((x, 12, x + 1, 13), fill=(250, 246, 236))  # sprocket holes, not see-through
        d.rectangle((x, 20, x + 1, 21), fill=(250, 246, 236))
    for x in (5, 14, 23):
        d.rectangle((x, 15, x + 5, 18), fill=(255, 120, 100))
    return image, WHITE


def main():
    glyphs = {
        "capture": (capture_glyph, 256),
        "save": (save_glyph, 256),
        "clipboard": (clipboard_glyph, 256),
        "about": (about_glyph, 16),
        "exit": (exit_glyph, 256),
        "off": (off_glyph, 256),
    }
    for name, (draw, colours) in glyphs.items():
        image, background = draw()
        save(image, background, HERE / "glyphs" / f"{name}.png", colours)
    image, _ = program_icon()
    save(image, WHITE, HERE / "icons" / "pintravo.png")
    # Baseline, full-resolution colour: the badge's edges stay clean.
    logo().save(HERE / "forms" / "uAboutBox.ProgramIcon.jpg", quality=90, subsampling=0, progressive=False, optimize=False)


if __name__ == "__main__":
    main()
