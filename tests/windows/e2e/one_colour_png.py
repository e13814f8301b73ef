#!/usr/bin/env python3
"""Writes p16000.png (16000 x 16000) and p8000.png (8000 x 6000) into the folder given
first, each of one colour (the red, green and blue given next): pictures within the pixel
limit that are small as files but large for a codec that holds them whole."""
import struct
import sys
import zlib


def png(path, width, height, colour):
    row = b"\0" + bytes(colour) * width
    packer = zlib.compressobj(9)
    data = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) +
                  chunk(b"IEND", b""))


def main():
    folder = sys.argv[1]
    colour = tuple(int(value) for value in sys.argv[2:5])
    png(folder + "/p16000.png", 16000, 16000, colour)
    png(folder + "/p8000.png", 8000, 6000, colour)


if __name__ == "__main__":
    main()
