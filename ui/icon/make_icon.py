#!/usr/bin/env python3
"""Draws the installer's icon: one 96 x 96 image, 8 bits per pixel, 256-colour palette.

A rounded tile in a blue gradient carrying a white eighth-note pair, with a
green arrow pointing down into a tray (the plug-in going into place).
Run: python3 make_icon.py ../installer.ico
"""
import math
import struct
import sys

SIZE = 96
SUPER = 4  # samples per pixel along each axis


def inside_rounded_square(x, y, margin=4, radius=18):
    lo, hi = margin, SIZE - margin
    if x < lo or x > hi or y < lo or y > hi:
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def in_ellipse(x, y, cx, cy, rx, ry, tilt):
    c, s = math.cos(tilt), math.sin(tilt)
    dx, dy = x - cx, y - cy
    u, v = dx * c + dy * s, -dx * s + dy * c
    return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0


def in_note(x, y):
    # Two note heads, two stems and a slanted beam.
    if in_ellipse(x, y, 30, 62, 9, 6.5, -0.4) or in_ellipse(x, y, 58, 56, 9, 6.5, -0.4):
        return True
    if 36 <= x <= 40 and 24 <= y <= 61:
        return True
    if 64 <= x <= 68 and 18 <= y <= 55:
        return True
    beam_top = 24 - (x - 36) * 6 / 32
    return 36 <= x <= 68 and beam_top <= y <= beam_top + 8


def in_arrow(x, y):
    # A down arrow in the lower right corner.
    if 74 <= x <= 80 and 58 <= y <= 74:
        return True
    return 68 <= x <= 86 and 74 <= y <= 84 and abs(x - 77) <= (84 - y)


def shade(x, y):
    if not inside_rounded_square(x, y):
        return None
    if in_arrow(x, y):
        return (40, 200, 70)
    if in_note(x, y):
        return (250, 250, 255)
    t = (x + y) / (2 * SIZE)
    glow = max(0.0, 1 - math.hypot(x - 30, y - 25) / 70)
    r = int(20 + 30 * t + 40 * glow)
    g = int(70 + 60 * t + 50 * glow)
    b = int(160 + 60 * t + 30 * glow)
    return (min(r, 255), min(g, 255), min(b, 255))


def render():
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            samples = [shade(px + (i + 0.5) / SUPER, py + (j + 0.5) / SUPER)
                       for i in range(SUPER) for j in range(SUPER)]
            hits = [s for s in samples if s is not None]
            if len(hits) * 2 < len(samples):
                row.append(None)  # transparent
            else:
                row.append(tuple(sum(c[k] for c in hits) // len(hits) for k in range(3)))
        pixels.append(row)
    return pixels


def make_palette(pixels):
    counts = {}
    for row in pixels:
        for p in row:
            if p is not None:
                key = tuple(c >> 3 for c in p)
                counts[key] = counts.get(key, 0) + 1
    keys = sorted(counts, key=lambda k: -counts[k])[:255]
    palette = [(0, 0, 0)] + [tuple((c << 3) | 4 for c in k) for k in keys]
    palette += [(0, 0, 0)] * (256 - len(palette))
    return palette


def nearest(palette, colour, cache):
    if colour not in cache:
        cache[colour] = min(range(1, 256), key=lambda i: sum((palette[i][k] - colour[k]) ** 2 for k in range(3)))
    return cache[colour]


def write_ico(path, pixels, palette):
    cache = {}
    xor_rows, and_rows = [], []
    for row in reversed(pixels):  # bottom-up
        xor_rows.append(bytes(0 if p is None else nearest(palette, p, cache) for p in row))
        bits = 0
        mask = bytearray()
        for i, p in enumerate(row):
            bits = (bits << 1) | (1 if p is None else 0)
            if i % 8 == 7:
                mask.append(bits)
                bits = 0
        mask += b"\0" * ((4 - len(mask) % 4) % 4)
        and_rows.append(bytes(mask))
    xor = b"".join(xor_rows)
    andmask = b"".join(and_rows)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 8, 0, len(xor) + len(andmask), 0, 0, 256, 0)
    colours = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in palette)
    image = header + colours + xor + andmask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 8, len(image), 22)
    with open(path, "wb") as f:
        f.write(directory + image)


if __name__ == "__main__":
    picture = render()
    write_ico(sys.argv[1] if len(sys.argv) > 1 else "installer.ico", picture, make_palette(picture))
