#!/usr/bin/env python3
"""Draws the monitor's icon, a gaming mouse, and writes monitor.ico.

Images of 16, 24, 32, 48, 64 and 128 pixels are stored as 32-bit DIBs with
an AND mask, the 256-pixel image as PNG, as Windows expects. The drawing is
a function of the unit square, sampled 4 x 4 times per pixel, so every size
is drawn from the same shapes. Output is deterministic.

Usage: make_icon.py [output]   (default: monitor.ico beside this script)
"""

import os
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
PNG_SIZES = (256,)
SAMPLES = 4

BODY_TOP = (74, 80, 92)
BODY_BOTTOM = (28, 30, 36)
OUTLINE = (12, 12, 16)
ACCENT = (0, 196, 255)


def superellipse(x, y, cx, cy, rx, ry, power=2.6):
    return abs((x - cx) / rx) ** power + abs((y - cy) / ry) ** power


def sample(x, y):
    """Colour and coverage (r, g, b, a) of one point of the unit square."""
    body = superellipse(x, y, 0.5, 0.53, 0.33, 0.44)
    if body > 1.0:
        return (0, 0, 0, 0)
    if body > 0.80:
        return OUTLINE + (255,)
    wheel = superellipse(x, y, 0.5, 0.30, 0.055, 0.10, power=2.0)
    if wheel <= 1.0:
        return ACCENT + (255,)
    if wheel <= 1.9:
        return OUTLINE + (255,)
    if abs(x - 0.5) < 0.018 and y < 0.42:
        return OUTLINE + (255,)
    if abs(y - 0.46) < 0.018:
        return OUTLINE + (255,)
    stripe = superellipse(x, y, 0.5, 0.80, 0.17, 0.035, power=2.0)
    if stripe <= 1.0:
        return ACCENT + (255,)
    t = min(max((y - 0.1) / 0.85, 0.0), 1.0)
    shade = tuple(round(a + (b - a) * t) for a, b in zip(BODY_TOP, BODY_BOTTOM))
    return shade + (255,)


def render(size):
    """Rows of (r, g, b, a), top row first, alpha-weighted average of samples."""
    rows = []
    step = 1.0 / (size * SAMPLES)
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px * SAMPLES + sx + 0.5) * step
                    y = (py * SAMPLES + sy + 0.5) * step
                    cr, cg, cb, ca = sample(x, y)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / a), round(g / a), round(b / a), round(a / SAMPLES**2)))
        rows.append(row)
    return rows


def png_image(rows):
    size = len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(c for pixel in row for c in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib_image(rows):
    size = len(rows)
    mask_stride = ((size + 31) // 32) * 4
    pixels = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # DIBs are stored bottom-up
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + bytes(pixels) + bytes(mask)


def icon_file(sizes):
    images = []
    for size in sizes:
        rows = render(size)
        images.append((size, png_image(rows) if size in PNG_SIZES else dib_image(rows)))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, image in images:
        dimension = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", dimension, dimension, 0, 0, 1, 32, len(image),
                                 offset + len(data))
        data += image
    return directory + data


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "monitor.ico")
    with open(output, "wb") as f:
        f.write(icon_file(SIZES))


if __name__ == "__main__":
    main()
