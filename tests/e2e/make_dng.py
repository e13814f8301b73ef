#!/usr/bin/env python3
"""Writes a DNG laid out as cameras and converters write one: a 16 x 12 grey thumbnail
first, with the DNG version and the orientation, and a SubIFD holding a JPEG preview.

usage: make_dng.py PREVIEW.jpg ORIENTATION OUT.dng
"""
import struct
import sys

BYTE, SHORT, LONG = 1, 3, 4


def directory(entries):
    out = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        packed = struct.pack("<H", value) + b"\0\0" if kind == SHORT else struct.pack("<I", value)
        out += struct.pack("<HHI", tag, kind, count) + packed
    return out + struct.pack("<I", 0)


def main():
    preview = open(sys.argv[1], "rb").read()
    orientation = int(sys.argv[2])
    width, height = 16, 12
    first = 8
    second = first + 2 + 12 * 12 + 4
    thumb = second + 2 + 12 * 4 + 4
    jpeg = thumb + width * height
    dng = b"II*\0" + struct.pack("<I", first)
    dng += directory([
        (0x00FE, LONG, 1, 1), (0x0100, LONG, 1, width), (0x0101, LONG, 1, height),
        (0x0102, SHORT, 1, 8), (0x0103, SHORT, 1, 1), (0x0106, SHORT, 1, 1),
        (0x0111, LONG, 1, thumb), (0x0112, SHORT, 1, orientation), (0x0115, SHORT, 1, 1),
        (0x0117, LONG, 1, width * height), (0x014A, LONG, 1, second),
        (0xC612, BYTE, 4, 0x00000401)])
    dng += directory([(0x00FE, LONG, 1, 1), (0x0103, SHORT, 1, 7), (0x0201, LONG, 1, jpeg),
                      (0x0202, LONG, 1, len(preview))])
    dng += b"\x80" * (width * height) + preview
    open(sys.argv[3], "wb").write(dng)


if __name__ == "__main__":
    main()
