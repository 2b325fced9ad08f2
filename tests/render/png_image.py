"""A PNG read with zlib alone, for the checkers that look at pixels: 8-bit
RGB and RGBA (Chromium's screenshots) and palette images of 1, 2, 4 or 8
bits a pixel (ansilove's), not interlaced."""

import struct
import zlib


class PngError(Exception):
    pass


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(kind, row, previous, step):
    out = bytearray(row)
    if kind == 1:
        for i in range(step, len(out)):
            out[i] = (out[i] + out[i - step]) & 0xFF
    elif kind == 2:
        for i in range(len(out)):
            out[i] = (out[i] + previous[i]) & 0xFF
    elif kind == 3:
        for i in range(len(out)):
            left = out[i - step] if i >= step else 0
            out[i] = (out[i] + ((left + previous[i]) >> 1)) & 0xFF
    elif kind == 4:
        for i in range(len(out)):
            left = out[i - step] if i >= step else 0
            up_left = previous[i - step] if i >= step else 0
            out[i] = (out[i] + paeth(left, previous[i], up_left)) & 0xFF
    elif kind != 0:
        raise PngError("unknown filter %d" % kind)
    return out


def chunks_of(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise PngError("not a PNG")
    at = 8
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


class Image:
    """width, height and pixel(x, y) as an (R, G, B) tuple."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    def pixel(self, x, y):
        return self.rows[y][x]


def indices_of(row, depth, width):
    """The palette indices of one unfiltered row of `depth` bits a pixel."""
    if depth == 8:
        return list(row[:width])
    per_byte = 8 // depth
    mask = (1 << depth) - 1
    out = []
    for x in range(width):
        byte = row[x // per_byte]
        shift = 8 - depth * (x % per_byte + 1)
        out.append(byte >> shift & mask)
    return out


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    header, palette, compressed = None, None, []
    for kind, body in chunks_of(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            compressed.append(body)
    if header is None:
        raise PngError("%s has no header" % path)
    width, height, depth, colour_type, _, _, interlace = header
    if interlace != 0:
        raise PngError("%s is interlaced" % path)
    if colour_type in (2, 6) and depth == 8:
        step = 3 if colour_type == 2 else 4
        stride = width * step
    elif colour_type == 3 and depth in (1, 2, 4, 8) and palette:
        step = 1
        stride = (width * depth + 7) // 8
    else:
        raise PngError("%s: unexpected PNG format %s" % (path, header))
    raw = zlib.decompress(b"".join(compressed))
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        previous = unfilter(raw[start], raw[start + 1:start + 1 + stride],
                            previous, step)
        if colour_type == 3:
            rows.append([palette[i] for i in indices_of(previous, depth,
                                                        width)])
        else:
            rows.append([tuple(previous[x * step:x * step + 3])
                         for x in range(width)])
    return Image(width, height, rows)
