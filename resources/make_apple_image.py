#!/usr/bin/env python3
"""Draws the stamp image Apple2.png (64 x 64, RGBA) with the standard library: python3 make_apple_image.py"""
import os
import struct
import zlib

SIZE = 64


def pixel(x, y):
    cx, cy = 32, 38
    if (x - 36) ** 2 / 60.0 + (y - 10) ** 2 / 12.0 <= 1:  # leaf
        return (60, 150, 40, 255)
    if 30 <= x <= 32 and 6 <= y <= 16:  # stem
        return (110, 70, 30, 255)
    d = ((x - cx) ** 2 + ((y - cy) * 1.1) ** 2) ** 0.5
    if d <= 24:  # the apple, lighter towards its upper left
        shade = max(0.0, 1 - ((x - 24) ** 2 + (y - 30) ** 2) ** 0.5 / 30)
        return (200 + int(55 * shade), int(30 + 90 * shade), int(30 + 60 * shade), 255)
    return (0, 0, 0, 0)


def main(folder):
    raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(folder, "Apple2.png"), "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(os.path.dirname(os.path.abspath(__file__)))
