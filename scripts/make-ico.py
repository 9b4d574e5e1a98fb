#!/usr/bin/env python3
"""Packs PNG images into a Windows icon file (.ico), each image stored as PNG, the form
Windows reads since Vista at every size.

    make-ico.py OUT.ico IMAGE.png...

Each image must be square, at most 256 pixels wide; the icon lists them in the order given.
"""
import struct
import sys


def png_size(data, name):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"make-ico.py: {name} is not a PNG image")
    width, height = struct.unpack(">II", data[16:24])
    if width != height or not 1 <= width <= 256:
        sys.exit(f"make-ico.py: {name} is {width}x{height}; an icon image is square, at most 256")
    return width


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: make-ico.py OUT.ico IMAGE.png...")
    images = []
    for name in sys.argv[2:]:
        with open(name, "rb") as f:
            data = f.read()
        images.append((png_size(data, name), data))
    header = struct.pack("<HHH", 0, 1, len(images))  # reserved, type 1 (icon), count
    offset = len(header) + 16 * len(images)
    entries, payload = b"", b""
    for size, data in images:
        # A width or height of 256 is written as 0; no palette; 1 plane; 32 bits a pixel.
        edge = 0 if size == 256 else size
        entries += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        payload += data
    with open(sys.argv[1], "wb") as f:
        f.write(header + entries + payload)


if __name__ == "__main__":
    main()
