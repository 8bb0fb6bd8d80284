#!/usr/bin/env python3
"""Draws the application icon: windows/tavrin.ico (16, 32 and 48 pixels, 32-bit colour) and the
PNG files of the Linux desktop's icon theme, linux/icons/tavrin-<size>.png.

The picture: a railway track running into the distance on a blue rounded square.
Run it again after changing the drawing; the output is the same for the same script.
Usage: make-icon.py
"""
import struct
import zlib
from pathlib import Path

ICO_SIZES = [16, 32, 48]
# The sizes desktop menus, launchers and software centres ask the icon theme for.
PNG_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]

BACKGROUND = (0x1F, 0x5F, 0xA8)
TRACK = (0xFF, 0xFF, 0xFF)
SAMPLES = 4  # per axis, for smooth edges


def inside_rounded_square(x, y, radius=0.2):
    dx = max(radius - x, 0.0, x - (1.0 - radius))
    dy = max(radius - y, 0.0, y - (1.0 - radius))
    return dx * dx + dy * dy <= radius * radius


def on_track(x, y):
    """True where a rail or a sleeper covers the point (x, y in 0..1, y downwards)."""
    if not 0.18 <= y <= 0.86:
        return False
    t = (y - 0.18) / 0.68  # 0 at the horizon, 1 at the front
    half_gauge = 0.06 + 0.22 * t
    rail = 0.025 + 0.035 * t
    for centre in (0.5 - half_gauge, 0.5 + half_gauge):
        if abs(x - centre) <= rail / 2:
            return True
    # Sleepers get wider and further apart towards the front.
    for row in (0.30, 0.47, 0.66, 0.84):
        s = (row - 0.18) / 0.68
        thickness = 0.02 + 0.035 * s
        reach = 0.06 + 0.22 * s + 0.07
        if abs(y - row) <= thickness / 2 and abs(x - 0.5) <= reach:
            return True
    return False


def draw(size):
    """Returns rows of (r, g, b, a) from top to bottom."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            cover = track = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    if inside_rounded_square(x, y):
                        cover += 1
                        if on_track(x, y):
                            track += 1
            n = SAMPLES * SAMPLES
            if cover == 0:
                row.append((0, 0, 0, 0))
                continue
            mix = track / cover
            colour = tuple(round(b + (t - b) * mix) for b, t in zip(BACKGROUND, TRACK))
            row.append(colour + (round(255 * cover / n),))
        rows.append(row)
    return rows


def dib(size):
    """One icon image: BITMAPINFOHEADER, BGRA pixels bottom-up, then the 1-bit AND mask."""
    rows = draw(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def ico(sizes):
    images = [dib(s) for s in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    return bytes(out)


def png(size):
    """An 8-bit RGBA PNG, no time or text chunks, so the same drawing gives the same bytes."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = bytearray()
    for row in draw(size):
        raw.append(0)  # filter: none
        for pixel in row:
            raw += bytes(pixel)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    here = Path(__file__).parent
    (here / "windows" / "tavrin.ico").write_bytes(ico(ICO_SIZES))
    icons = here / "linux" / "icons"
    icons.mkdir(exist_ok=True)
    for size in PNG_SIZES:
        (icons / f"tavrin-{size}.png").write_bytes(png(size))
