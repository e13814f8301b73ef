"""Writes hostile picture files into a folder, one per kind, and prints "name number" for
each: the failure number the show must report for it, or 0 when it must show the picture."""
import base64
import gzip
import os
import struct
import subprocess
import sys
import zlib

folder = sys.argv[1]


def write(name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, rows):
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(rows)) + png_chunk(b"IEND", b""))


def plain_png(width, height):
    # A black picture whose rows are compressed one by one: no copy of the whole picture
    # is made.
    row = b"\0" * (width * 3 + 1)
    deflate = zlib.compressobj(1)
    data = b"".join(deflate.compress(row) for _ in range(height)) + deflate.flush()
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", data) +
            png_chunk(b"IEND", b""))


def small_png():
    return png(64, 48, b"".join(b"\0" + b"\xff\x00\x00" * 64 for _ in range(48)))


def jpeg_with_frame(width, height):
    # A minimal baseline JPEG header: SOI, a quantisation table, SOF0 claiming the size,
    # and no scan data.
    dqt = b"\xff\xdb" + struct.pack(">H", 67) + b"\x00" + bytes([1] * 64)
    sof = b"\xff\xc0" + struct.pack(">HBHHB", 11, 8, height, width, 1) + b"\x01\x11\x00"
    return b"\xff\xd8" + dqt + sof + b"\xff\xd9"


def progressive_jpeg(width, height, scans, components=3, hidden=False):
    # A progressive JPEG whose scans carry no data: a DC scan of every component, then
    # `scans - 1` AC scans of the first. With `hidden`, the frame and everything up to the
    # scan data follows FF 00 and a length: libjpeg skips FF 00 as junk and reads on,
    # while a marker walk takes it for a segment and jumps over the frame.
    dqt = b"\xff\xdb" + struct.pack(">H", 67) + b"\x00" + bytes([1] * 64)
    sof = b"\xff\xc2" + struct.pack(">HBHHB", 8 + 3 * components, 8, height, width,
                                      components)
    sof += b"".join(bytes([c + 1, 0x11, 0]) for c in range(components))
    one_code = bytes([1] + [0] * 15) + b"\x00"
    dht = (b"\xff\xc4" + struct.pack(">H", 2 + 2 * 18) + b"\x00" + one_code + b"\x10" +
           one_code)
    dc = (b"\xff\xda" + struct.pack(">HB", 6 + 2 * components, components) +
          b"".join(bytes([c + 1, 0]) for c in range(components)) + b"\x00\x00\x00")
    ac = b"\xff\xda" + struct.pack(">HB", 8, 1) + b"\x01\x00\x01\x3f\x00"
    headers = dqt + sof + dht + dc
    if hidden:
        headers = b"\xff\x00" + struct.pack(">H", len(headers) + 2) + headers
    return b"\xff\xd8" + headers + b"\x00" * 16 + ac * (scans - 1) + b"\xff\xd9"


def png_with_side_chunks(kind, count, inflated):
    # A small picture behind `count` compressed text chunks that each inflate to
    # `inflated` bytes: a few KB of file for every chunk.
    text = zlib.compress(b"\0" * inflated, 9)
    if kind == b"zTXt":
        body = b"Comment\0\0" + text
    else:
        body = b"Comment\0\1\0\0\0" + text
    whole = small_png()
    chunk = png_chunk(kind, body)
    return whole[:33] + chunk * count + whole[33:]


def png_in_one_byte_chunks(side):
    # A grey picture whose data, stored without compression, comes in chunks of one byte
    # each: thirteen bytes of file for every byte of data.
    rows = b"".join(b"\0" + b"\x40" * (side // 2) + b"\xc0" * (side - side // 2)
                    for _ in range(side))
    chunk_of = [png_chunk(b"IDAT", bytes([byte])) for byte in range(256)]
    header = struct.pack(">IIBBBBB", side, side, 8, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            b"".join(chunk_of[byte] for byte in zlib.compress(rows, 0)) + png_chunk(b"IEND", b""))


def jpeg_with_markers(count, size):
    # A small picture whose first APP1 segment is Exif with orientation 6, followed by
    # `count` more APP1 segments of `size` bytes each.
    tiff = b"II*\0" + struct.pack("<IH", 8, 1) + struct.pack("<HHIHH", 0x112, 3, 1, 6, 0)
    tiff += struct.pack("<I", 0)
    exif = b"\xff\xe1" + struct.pack(">H", 2 + 6 + len(tiff)) + b"Exif\0\0" + tiff
    filler = b"\xff\xe1" + struct.pack(">H", size) + b"http://ns.adobe.com/xap/1.0/\0"
    filler += b" " * (size - len(filler) + 2)
    photo = small_jpeg()
    return photo[:2] + exif + filler * count + photo[2:]


def small_jpeg():
    convert = os.environ.get("E2E_CONVERT", "convert")
    return subprocess.run([convert, "-size", "64x48", "xc:red", "JPEG:-"], check=True,
                          stdout=subprocess.PIPE).stdout


def bmp_claiming(width, height, size):
    # A 24-bit BMP whose header claims `width` x `height` and whose file ends after `size`
    # bytes.
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 2835, 2835, 0, 0)
    head = b"BM" + struct.pack("<IHHI", 14 + 40 + width * height * 3, 0, 0, 14 + 40) + info
    return (head + b"\x40" * size)[:size]


def ico_wrapping(png_bytes, side):
    entry = struct.pack("<BBBBHHII", side & 0xFF, side & 0xFF, 0, 0, 1, 32, len(png_bytes),
                        6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + png_bytes


def heic_declaring(width, height):
    # A small picture as heif-enc codes it, its image spatial extents declaring another
    # size.
    source = os.path.join(folder, "heic_source.png")
    coded = os.path.join(folder, "heic_source.heic")
    write("heic_source.png", small_png())
    subprocess.run(["heif-enc", "-q", "90", source, "-o", coded], check=True,
                   stdout=subprocess.DEVNULL)
    with open(coded, "rb") as f:
        data = bytearray(f.read())
    os.remove(source)
    os.remove(coded)
    at = data.find(b"ispe")
    data[at + 8:at + 16] = struct.pack(">II", width, height)
    return bytes(data)


def gif_with_screen(width, height):
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0, 0, 0) +
            b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02\x02\x44\x01\x00\x3b")


def drawing(body, width=400, height=300):
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="%d" height="%d"><rect width="%d" height="%d" fill="blue"/>%s</svg>'
            % (width, height, width, height, body)).encode()


def image(source):
    return '<image width="100" height="100" xlink:href="%s"/>' % source


cases = []
cases.append(("missing.png", 53))
write("empty.jpg", b"")
cases.append(("empty.jpg", 481))
whole = small_png()
write("cut.png", whole[: len(whole) // 2])
cases.append(("cut.png", 481))
write("cut.jpg", jpeg_with_frame(640, 480)[:30])
cases.append(("cut.jpg", 481))
write("text.jpg", b"Dear diary,\r\nthis is no picture.\r\n")
cases.append(("text.jpg", 481))
os.mkdir(os.path.join(folder, "folder.jpg"))
cases.append(("folder.jpg", 75))
write("huge.png", png(50000, 50000, b""))
cases.append(("huge.png", 481))
write("huge.jpg", jpeg_with_frame(50000, 50000))
cases.append(("huge.jpg", 481))
write("huge.gif", gif_with_screen(65535, 65535))
cases.append(("huge.gif", 481))
write("hidden_progressive.jpg", progressive_jpeg(16384, 16384, 2, hidden=True))
cases.append(("hidden_progressive.jpg", 481))
write("hidden_cmyk.jpg", progressive_jpeg(16384, 16384, 2, components=4, hidden=True))
cases.append(("hidden_cmyk.jpg", 481))
write("endless_scans.jpg", progressive_jpeg(4000, 3000, 2000))
cases.append(("endless_scans.jpg", 481))
write("few_scans_over_many_blocks.jpg", progressive_jpeg(10000, 8000, 20, components=1))
cases.append(("few_scans_over_many_blocks.jpg", 481))
# Side data that a decoder would otherwise keep or inflate: the picture shows (0) or is
# refused, quickly and in little memory either way.
write("ztxt_flood.png", png_with_side_chunks(b"zTXt", 900, 7900000))
cases.append(("ztxt_flood.png", 0))
write("itxt_flood.png", png_with_side_chunks(b"iTXt", 100, 7900000))
cases.append(("itxt_flood.png", 0))
write("marker_flood.jpg", jpeg_with_markers(2000, 60000))
cases.append(("marker_flood.jpg", 0))
write("million_chunks.png", png_in_one_byte_chunks(1000))
cases.append(("million_chunks.png", 0))
# A picture that declares less than it codes: libheif would show it scrambled.
write("declaring_less.heic", heic_declaring(56, 40))
cases.append(("declaring_less.heic", 481))
write("claiming.bmp", bmp_claiming(7000, 6800, 1024))
cases.append(("claiming.bmp", 481))
write("large_png_inside.ico", ico_wrapping(plain_png(7000, 6800), 0))
cases.append(("large_png_inside.ico", 0))
# A scan's header that claims what its few bytes cannot hold, and one without end.
write("claiming.ppm", b"P6\n16000 16000\n255\n" + b"\x80" * 1024)
cases.append(("claiming.ppm", 481))
write("endless_comment.pgm", b"P5\n#" + b"x" * 200000)
cases.append(("endless_comment.pgm", 481))
# Drawings that reach outside themselves or past their budget: a picture inside that is
# far larger than the screen, a picture of the machine named by its path (shown without
# it), and layers too many to draw in time.
write("large_png_inside.svgz", gzip.compress(
    drawing(image("data:image/png;base64," + base64.b64encode(plain_png(7000, 7000)).decode()))))
cases.append(("large_png_inside.svgz", 0))
write("secret.png", small_png())
write("image_by_path.svg", drawing(image(os.path.abspath(os.path.join(folder, "secret.png")))))
cases.append(("image_by_path.svg", 0))
write("layers_199000.svgz", gzip.compress(drawing(
    '<rect width="1920" height="1080" fill="red" opacity="0.01"/>' * 199000, 1920, 1080)))
cases.append(("layers_199000.svgz", 481))
os.symlink("loop.jpg", os.path.join(folder, "loop.jpg"))
cases.append(("loop.jpg", 76))
if os.geteuid() != 0:
    write("locked.png", small_png())
    os.chmod(os.path.join(folder, "locked.png"), 0)
    cases.append(("locked.png", 70))

for name, number in cases:
    print(name, number)
