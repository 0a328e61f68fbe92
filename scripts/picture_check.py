#!/usr/bin/env python3
"""Tells which files are pictures: PNG files that decode, with a width and a height above zero.

A file is read as a PNG decoder reads it: the signature, every chunk whole with its checksum, the
header first (its width, height, bit depth, colour type and interlace method valid together), a
palette where the colour type needs one, the image data inflated to exactly the bytes its rows
take (each row led by a valid filter type), and the end chunk last. An empty file, a cut one, or
one whose data does not inflate to its rows is no picture. (The pixels' values are not judged:
a black picture is a picture.)

Usage: picture_check.py FILE...
Prints each file that is a picture on a line of its own, and each that is not, with why, as
"FILE: why" on the standard error; exits 1 when one of them is not a picture.
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
# The channels of each colour type, and the bit depths it allows.
COLOUR_TYPES = {0: (1, (1, 2, 4, 8, 16)), 2: (3, (8, 16)), 3: (1, (1, 2, 4, 8)), 4: (2, (8, 16)), 6: (4, (8, 16))}
# Adam7's passes: first column, first row, column step, row step.
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


class NotAPicture(Exception):
    pass


def chunks(data):
    """The chunks of a PNG file after its signature, as (type, body), each checked whole."""
    at = len(SIGNATURE)
    while at < len(data):
        if at + 12 > len(data):
            raise NotAPicture("cut off inside a chunk")
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        end = at + 8 + length
        if end + 4 > len(data):
            raise NotAPicture(f"cut off inside its {kind.decode('latin-1')} chunk")
        body = data[at + 8:end]
        (crc,) = struct.unpack(">I", data[end:end + 4])
        if zlib.crc32(kind + body) != crc:
            raise NotAPicture(f"its {kind.decode('latin-1')} chunk fails its checksum")
        yield kind, body
        at = end + 4


def rows_bytes(width, height, bits_per_pixel, interlaced):
    """The bytes of the image's filtered rows: each row's pixels and its filter byte, by pass."""
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    sizes = []
    for x0, y0, dx, dy in passes:
        columns = (width - x0 + dx - 1) // dx if width > x0 else 0
        rows = (height - y0 + dy - 1) // dy if height > y0 else 0
        if columns and rows:
            sizes.append((rows, 1 + (columns * bits_per_pixel + 7) // 8))
    return sizes


def check(data):
    """The picture's width and height; raises NotAPicture saying why it is none."""
    if not data:
        raise NotAPicture("empty")
    if not data.startswith(SIGNATURE):
        raise NotAPicture("no PNG signature")
    header = None
    palette = False
    image = []
    ended = False
    for kind, body in chunks(data):
        if ended:
            raise NotAPicture("chunks after its end")
        if header is None and kind != b"IHDR":
            raise NotAPicture("no header first")
        if kind == b"IHDR":
            if header is not None or len(body) != 13:
                raise NotAPicture("a header that is not one of 13 bytes")
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = len(body) % 3 == 0 and 0 < len(body) <= 768
        elif kind == b"IDAT":
            image.append(body)
        elif kind == b"IEND":
            ended = True
    if not ended:
        raise NotAPicture("no end chunk")
    width, height, depth, colour, compression, filtering, interlace = header
    if width == 0 or height == 0:
        raise NotAPicture(f"{width} x {height} pixels")
    if colour not in COLOUR_TYPES or depth not in COLOUR_TYPES[colour][1]:
        raise NotAPicture(f"bit depth {depth} with colour type {colour}")
    if compression != 0 or filtering != 0 or interlace not in (0, 1):
        raise NotAPicture("an unknown compression, filter or interlace method")
    if colour == 3 and not palette:
        raise NotAPicture("a palette picture without a valid palette")
    if not image:
        raise NotAPicture("no image data")
    inflater = zlib.decompressobj()
    sizes = rows_bytes(width, height, COLOUR_TYPES[colour][0] * depth, interlace == 1)
    expected = sum(rows * size for rows, size in sizes)
    try:
        # One byte more than the rows take: data that runs on is no picture either.
        pixels = inflater.decompress(b"".join(image), expected + 1)
    except zlib.error as e:
        raise NotAPicture(f"image data that does not inflate ({e})")
    if not inflater.eof or len(pixels) != expected:
        raise NotAPicture(f"image data of {len(pixels)} bytes where its rows take {expected}")
    at = 0
    for rows, size in sizes:
        for _ in range(rows):
            if pixels[at] > 4:
                raise NotAPicture(f"a row with filter type {pixels[at]}")
            at += size
    return width, height


def main(paths):
    if not paths:
        print(__doc__.strip().split("\n\n")[-1], file=sys.stderr)
        return 2
    status = 0
    for path in paths:
        try:
            with open(path, "rb") as f:
                check(f.read())
            print(path)
        except (OSError, NotAPicture) as e:
            why = e.strerror if isinstance(e, OSError) else str(e)
            print(f"{path}: {why}", file=sys.stderr)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
