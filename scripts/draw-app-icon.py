#!/usr/bin/env python3
"""Draws KORVO's application icon: a few partials of a harmonic sound, drawn
as lines over time, on a dark tile.

    scripts/draw-app-icon.py

Writes data/icons/korvo.svg (the scalable icon) and data/icons/NxN/korvo.png
for the hicolor sizes. The PNGs are sampled from the same shapes as the SVG,
4 x 4 times per pixel; no third-party Python modules are needed.
"""

import math
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ICON_DIR = os.path.join(ROOT, "data", "icons")
SIZES = (16, 24, 32, 48, 64, 128, 256)

TILE = (29, 36, 51)
TILE_EDGE = (58, 70, 96)
# Partial k: colour, line width, start and end time (fractions of the tile).
PARTIALS = [
    ((255, 170, 60), 0.060, 0.14, 0.86),
    ((250, 120, 90), 0.050, 0.18, 0.80),
    ((220, 90, 150), 0.042, 0.24, 0.74),
    ((140, 110, 220), 0.034, 0.30, 0.66),
    ((80, 170, 230), 0.028, 0.36, 0.58),
]
SEGMENTS = 32


def partial_y(k, x):
    # Harmonics rise from the bottom; each wavers a little, the higher ones more.
    return 0.78 - 0.14 * k + (0.012 + 0.006 * k) * math.sin(2 * math.pi * (1.6 * x + 0.23 * k))


def partial_points(k):
    _, _, x0, x1 = PARTIALS[k]
    return [(x0 + (x1 - x0) * i / SEGMENTS, partial_y(k, x0 + (x1 - x0) * i / SEGMENTS))
            for i in range(SEGMENTS + 1)]


def write_svg(path):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 1 1">',
             '  <title>KORVO</title>',
             '  <rect x="0.04" y="0.04" width="0.92" height="0.92" rx="0.16" ry="0.16" fill="#%02x%02x%02x" '
             'stroke="#%02x%02x%02x" stroke-width="0.02"/>' % (TILE + TILE_EDGE)]
    for k, (colour, width, _, _) in enumerate(PARTIALS):
        points = " ".join("%.4f,%.4f" % p for p in partial_points(k))
        lines.append('  <polyline points="%s" fill="none" stroke="#%02x%02x%02x" stroke-width="%.3f" '
                     'stroke-linecap="round" stroke-linejoin="round"/>' % ((points,) + colour + (width,)))
    lines.append("</svg>")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def inside_tile(x, y, inset):
    lo, hi, r = 0.04 + inset, 0.96 - inset, 0.16 - inset
    cx = min(max(x, lo + r), hi - r)
    cy = min(max(y, lo + r), hi - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and lo <= x <= hi and lo <= y <= hi


def segment_distance(px, py, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = max(0.0, min(1.0, ((px - a[0]) * dx + (py - a[1]) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - a[0] - t * dx, py - a[1] - t * dy)


def colour_at(x, y, polylines):
    colour = None
    if inside_tile(x, y, 0.0):
        colour = TILE_EDGE if not inside_tile(x, y, 0.01) else TILE
    for k, points in enumerate(polylines):
        c, width, x0, x1 = PARTIALS[k]
        if x < x0 - width or x > x1 + width:
            continue
        i = min(SEGMENTS - 1, max(0, int((x - x0) / (x1 - x0) * SEGMENTS)))
        near = range(max(0, i - 2), min(SEGMENTS, i + 3))
        if min(segment_distance(x, y, points[j], points[j + 1]) for j in near) <= width / 2:
            colour = c
    return colour


def write_png(path, size):
    polylines = [partial_points(k) for k in range(len(PARTIALS))]
    n = 4
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            r = g = b = a = 0
            for sy in range(n):
                for sx in range(n):
                    c = colour_at((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size, polylines)
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            row += bytes((r // a, g // a, b // a, 255 * a // (n * n)) if a else (0, 0, 0, 0))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(b"".join(rows), 9)))
        out.write(chunk(b"IEND", b""))


def main():
    os.makedirs(ICON_DIR, exist_ok=True)
    write_svg(os.path.join(ICON_DIR, "korvo.svg"))
    for size in SIZES:
        folder = os.path.join(ICON_DIR, "%dx%d" % (size, size))
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, "korvo.png"), size)


if __name__ == "__main__":
    main()
