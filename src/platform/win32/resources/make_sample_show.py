#!/usr/bin/env python3
"""Writes the sample show of the Windows program into the folder given as the first
argument (the folder that holds Vistrama.exe): its pictures into samples/ and Index.vtm
beside them. With a second argument, also writes into that folder what the installer
needs: records.vtm, the picture records that follow the folder record, and
sample_files.nsh, the uninstaller's list of the sample pictures.

Index.vtm leaves the drive prefix empty, so its folder lies on the drive of the
program's folder: the folder record names \\Vistrama\\samples, where the pictures are
when the zip is unpacked at the root of a drive."""
import math
import os
import struct
import sys
import zlib

FOLDER_RECORD = "\\Vistrama\\samples"


def png(path, width, height, rows):
    """Writes 24-bit rows (bytes of RGB) as a PNG file."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        out.write(chunk(b"IEND", b""))


def bmp(path, width, height, rows):
    """Writes 24-bit rows (bytes of RGB) as a bottom-up BMP file."""
    pad = b"\0" * (-3 * width % 4)
    data = b"".join(_bgr(row) + pad for row in reversed(rows))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", 14 + len(header) + len(data), 0, 0, 54))
        out.write(header + data)


def _bgr(row):
    swapped = bytearray(row)
    swapped[0::3], swapped[2::3] = row[2::3], row[0::3]
    return bytes(swapped)


def spans_row(width, background, spans):
    """A row of `background` with the (start, end, colour) spans painted over it."""
    row = bytearray(bytes(background) * width)
    for start, end, colour in spans:
        start, end = max(0, int(start)), min(width, int(end))
        if end > start:
            row[3 * start:3 * end] = bytes(colour) * (end - start)
    return bytes(row)


def disc_span(cx, cy, r, y):
    if abs(y - cy) >= r:
        return None
    half = math.sqrt(r * r - (y - cy) ** 2)
    return cx - half, cx + half


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def sunset(width, height):
    rows = []
    for y in range(height):
        t = y / height
        sky = mix((40, 30, 110), (250, 140, 60), min(1.0, t / 0.6))
        spans = []
        sun = disc_span(width * 0.62, height * 0.55, height * 0.12, y)
        if sun:
            spans.append((sun[0], sun[1], (255, 220, 120)))
        hill = height * 0.62
        if y > hill:
            spans = [(0, width, mix((60, 40, 60), (20, 15, 30), (y - hill) / (height - hill)))]
        rows.append(spans_row(width, sky, spans))
    return rows


def aurora(width, height):
    rows = []
    for y in range(height):
        sky = mix((5, 10, 40), (10, 40, 70), y / height)
        spans = []
        for band in range(3):
            centre = width * (0.3 + 0.2 * band) + width * 0.15 * math.sin(y / 140 + band)
            if y < height * 0.7:
                spans.append((centre - 30, centre + 30, mix((40, 255, 140), (120, 80, 255),
                                                           band / 2)))
        if y > height * 0.75:
            spans = [(0, width, (10, 30, 20))]
            for tree in range(0, width, 90):
                reach = (y - height * 0.75) / (height * 0.25) * 40
                spans.append((tree + 45 - reach, tree + 45 + reach, (5, 60, 30)))
        rows.append(spans_row(width, sky, spans))
    return rows


def shapes(width, height):
    rows = []
    for y in range(height):
        spans = [(80, 280, (220, 60, 60))] if 80 <= y < 280 else []
        circle = disc_span(420, 300, 120, y)
        if circle:
            spans.append((circle[0], circle[1], (60, 120, 220)))
        if 330 <= y < 420:
            spans.append((60 + (y - 330), 360 - (y - 330), (250, 200, 40)))
        rows.append(spans_row(width, (245, 240, 225), spans))
    return rows


def flower(side, _height):
    rows = []
    c = side / 2
    for y in range(side):
        spans = []
        for k in range(8):
            angle = k * math.pi / 4
            px, py = c + side * 0.25 * math.cos(angle), c + side * 0.25 * math.sin(angle)
            petal = disc_span(px, py, side * 0.14, y)
            if petal:
                spans.append((petal[0], petal[1], mix((240, 90, 150), (250, 170, 200), k / 8)))
        heart = disc_span(c, c, side * 0.12, y)
        if heart:
            spans.append((heart[0], heart[1], (250, 210, 60)))
        rows.append(spans_row(side, (30, 90, 50), spans))
    return rows


PICTURES = [
    ("sunset.png", "日落 Sunset over the hills", sunset, png, (1600, 1000)),
    ("aurora.png", "極光 Northern lights", aurora, png, (900, 1400)),
    ("shapes.bmp", "圖形 Shapes", shapes, bmp, (640, 480)),
    ("flower.png", "花 A flower, square", flower, png, (1200, 1200)),
]


def main():
    folder = sys.argv[1]
    samples = os.path.join(folder, "samples")
    os.makedirs(samples, exist_ok=True)
    records = []
    for name, caption, draw, write, (width, height) in PICTURES:
        write(os.path.join(samples, name), width, height, draw(width, height))
        records.append(name + ',"' + caption + '"')
    lines = ["True,4,True,1,", FOLDER_RECORD + ',"範例展示 Sample show"'] + records
    with open(os.path.join(folder, "Index.vtm"), "wb") as out:
        out.write(("\r\n".join(lines) + "\r\n").encode("utf-8"))
    if len(sys.argv) > 2:
        installer = sys.argv[2]
        os.makedirs(installer, exist_ok=True)
        with open(os.path.join(installer, "records.vtm"), "wb") as out:
            out.write(("\r\n".join(records) + "\r\n").encode("utf-8"))
        with open(os.path.join(installer, "sample_files.nsh"), "w", encoding="utf-8") as out:
            out.write("!macro DeleteSamples\n")
            for name, *_ in PICTURES:
                out.write('  Delete "$INSTDIR\\samples\\' + name + '"\n')
            out.write("!macroend\n")


if __name__ == "__main__":
    main()
