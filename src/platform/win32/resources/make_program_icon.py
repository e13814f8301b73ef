#!/usr/bin/env python3
"""Writes the program's icon: a framed landscape (sky, sun, hills) at 48, 32 and 16
pixels, each in 256 colours and in the 16 standard colours, as one .ico file."""
import struct
import sys

SIDES = (48, 32, 16)

# The 16 colours of the standard Windows palette.
STANDARD_COLOURS = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


# The artwork's parts in 16 colours: the sky as one light blue, the rest alike.
STANDARD_PARTS = {"frame": (0, 0, 0), "sun": (255, 255, 0), "hill": (0, 255, 0),
                  "valley": (0, 128, 0), "sky": (0, 255, 255)}


def part_at(x, y, side):
    """The part of the artwork at pixel (x, y), top-down, and its colour in 256 colours."""
    u = (x + 0.5) / side
    v = (y + 0.5) / side
    frame = max(1, side // 12)
    if x < frame or y < frame or x >= side - frame or y >= side - frame:
        return "frame", (40, 40, 48)
    if (u - 0.68) ** 2 + (v - 0.32) ** 2 < 0.018:
        return "sun", (255, 200, 40)
    if v > 0.62 + 0.12 * ((u - 0.3) ** 2) * 4 - 0.08:
        return ("hill", (40, 140, 60)) if v < 0.8 else ("valley", (30, 100, 45))
    shade = int(v * 8) / 8
    return "sky", (int(60 + 120 * shade), int(120 + 90 * shade), 230)


def colour_at(x, y, side, bits):
    part, colour = part_at(x, y, side)
    return colour if bits == 8 else STANDARD_PARTS[part]


def nearest(colour, palette):
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, palette[i])))


def padded(row):
    return row + b"\0" * (-len(row) % 4)


def bitmap(side, bits):
    pixels = [[colour_at(x, y, side, bits) for x in range(side)] for y in range(side)]
    if bits == 8:
        palette = sorted({c for row in pixels for c in row})
        index = {c: i for i, c in enumerate(palette)}
        palette += [(0, 0, 0)] * (256 - len(palette))
        rows = [bytes(index[c] for c in row) for row in pixels]
    else:
        palette = STANDARD_COLOURS
        rows = []
        for row in pixels:
            indices = [nearest(c, palette) for c in row]
            rows.append(bytes((indices[i] << 4) | indices[i + 1] for i in range(0, side, 2)))
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    xor = b"".join(padded(row) for row in reversed(rows))
    mask = padded(b"\0" * ((side + 7) // 8)) * side
    header = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, bits, 0, len(xor) + len(mask),
                         0, 0, 0, 0)
    return header + colours + xor + mask


def main():
    images = [(side, bits, bitmap(side, bits)) for side in SIDES for bits in (8, 4)]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for side, bits, image in images:
        directory += struct.pack("<BBBBHHII", side, side, 16 if bits == 4 else 0, 0, 1, bits,
                                 len(image), offset + len(data))
        data += image
    with open(sys.argv[1], "wb") as out:
        out.write(directory + data)


if __name__ == "__main__":
    main()
