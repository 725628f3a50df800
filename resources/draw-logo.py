#!/usr/bin/python3
"""Draws the maker's mark, resources/ferrin-b.png: a brushed-steel hexagon nut carrying a
stencilled lowercase b (for Ferrin's "bolt" mark), rendered 4x and scaled down for smooth edges."""
import math
import sys
from PIL import Image, ImageDraw, ImageFilter

SIZE, SS = 128, 4
S = SIZE * SS
centre = S / 2


def hexagon(radius, rotation=math.pi / 6):
    return [(centre + radius * math.cos(rotation + i * math.pi / 3),
             centre + radius * math.sin(rotation + i * math.pi / 3)) for i in range(6)]


def vertical_gradient(top, bottom):
    image = Image.new("RGBA", (S, S))
    pixels = image.load()
    for y in range(S):
        t = y / (S - 1)
        colour = tuple(round(top[c] + (bottom[c] - top[c]) * t) for c in range(4))
        for x in range(S):
            pixels[x, y] = colour
    return image


def masked(fill, mask):
    layer = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    layer.paste(fill, (0, 0), mask)
    return layer


logo = Image.new("RGBA", (S, S), (0, 0, 0, 0))

outer = Image.new("L", (S, S), 0)
ImageDraw.Draw(outer).polygon(hexagon(S * 0.47), fill=255)
logo.alpha_composite(masked(vertical_gradient((236, 236, 242, 255), (118, 118, 128, 255)), outer))

inner = Image.new("L", (S, S), 0)
ImageDraw.Draw(inner).polygon(hexagon(S * 0.41), fill=255)
logo.alpha_composite(masked(vertical_gradient((44, 44, 52, 255), (14, 14, 18, 255)), inner))

# The stencilled b: a stem and a bowl, cut out of a light plate.
glyph = Image.new("L", (S, S), 0)
draw = ImageDraw.Draw(glyph)
stem = S * 0.085
left, top, bottom = S * 0.36, S * 0.24, S * 0.74
draw.rounded_rectangle((left, top, left + stem, bottom), radius=stem * 0.35, fill=255)
bowl = (left, S * 0.43, S * 0.68, bottom)
draw.ellipse(bowl, fill=255)
draw.ellipse((bowl[0] + stem, bowl[1] + stem, bowl[2] - stem, bowl[3] - stem), fill=0)
draw.rectangle((left + stem, bowl[1] + stem * 1.8, left + stem * 1.6, bowl[3] - stem * 1.8), fill=255)
glyph = glyph.filter(ImageFilter.GaussianBlur(SS * 0.3))
logo.alpha_composite(masked(vertical_gradient((250, 250, 252, 255), (196, 190, 214, 255)), glyph))

logo = logo.resize((SIZE, SIZE), Image.LANCZOS)
logo.save(sys.argv[1] if len(sys.argv) > 1 else "resources/ferrin-b.png", optimize=True)
