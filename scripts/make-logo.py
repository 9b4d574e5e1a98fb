#!/usr/bin/env python3
"""Draws the application icon, resources/logo.png: a teal ring carrying three nodes, each
joined to a hub in the middle (a small network), on a transparent background.

    make-logo.py [OUT] [SIZE]

Pure Python (zlib only): shapes are signed distance functions, anti-aliased by their
coverage of each pixel, composited front to back with "over", written as 8-bit RGBA PNG.
"""
import math
import struct
import sys
import zlib

TEAL = (20, 156, 146)
DEEP_TEAL = (11, 110, 104)
LIGHT_TEAL = (46, 196, 182)
WHITE = (255, 255, 255)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def segment(ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def sd(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2

    return sd


def shapes(size):
    s = size / 256.0
    c = 128 * s
    nodes = [(c + 92 * s * math.cos(math.radians(a)), c + 92 * s * math.sin(math.radians(a)))
             for a in (-90, 30, 150)]
    layers = [(ring(c, c, 92 * s, 18 * s), TEAL)]
    layers += [(segment(c, c, nx, ny, 10 * s), TEAL) for nx, ny in nodes]
    layers += [(circle(c, c, 28 * s), LIGHT_TEAL), (circle(c, c, 11 * s), WHITE)]
    for nx, ny in nodes:
        layers += [(circle(nx, ny, 24 * s), DEEP_TEAL), (circle(nx, ny, 9 * s), WHITE)]
    return layers


def render(size):
    layers = shapes(size)
    rows = []
    for py in range(size):
        row = bytearray([0])  # filter type: none
        for px in range(size):
            x, y = px + 0.5, py + 0.5
            r = g = b = a = 0.0  # premultiplied
            for sd, colour in layers:
                cover = max(0.0, min(1.0, 0.5 - sd(x, y)))
                if cover == 0.0:
                    continue
                keep = 1.0 - cover
                r = colour[0] * cover + r * keep
                g = colour[1] * cover + g * keep
                b = colour[2] * cover + b * keep
                a = cover + a * keep
            if a > 0:
                row += bytes((round(r / a), round(g / a), round(b / a), round(a * 255)))
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main(argv):
    out = argv[1] if len(argv) > 1 else "resources/logo.png"
    size = int(argv[2]) if len(argv) > 2 else 256
    with open(out, "wb") as f:
        f.write(png(size, render(size)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
