"""Reading and writing the simple PNGs the project's scripts and tests need,
with nothing but zlib: 8-bit indexed and RGB ones (DOSBox's captures,
ringzoom-capture's stills) in, 8-bit RGB ones out."""
import struct
import zlib


def _read_png(path, colour_type, what):
    """(width, height, palette, the image's bytes row by row, filters undone)
    of an 8-bit, non-interlaced PNG of the given colour type."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    pos, idat, palette = 8, b"", []
    width = height = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, colour_type, 0):
                raise ValueError(f"{path}: not an 8-bit {what}, non-interlaced PNG")
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    step = 3 if colour_type == 2 else 1  # bytes a pixel
    stride = width * step
    rows, prev = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(stride):
            a = row[x - step] if x >= step else 0
            b = prev[x]
            c = prev[x - step] if x >= step else 0
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        prev = row
    return width, height, palette, rows


def read_indexed_png(path):
    """(width, height, palette [(r, g, b)], pixel indices) of an 8-bit
    indexed PNG, such as DOSBox's screen captures."""
    width, height, palette, rows = _read_png(path, 3, "indexed")
    return width, height, palette, b"".join(rows)


def read_rgb_png(path):
    """(width, height, [(r, g, b)] row by row) of an 8-bit RGB PNG, such as
    DOSBox's captures of machines that scale them (vgaonly: 640x400)."""
    width, height, _, rows = _read_png(path, 2, "RGB")
    pixels = [tuple(r[3 * x:3 * x + 3]) for r in rows for x in range(width)]
    return width, height, pixels


def write_png(path, pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(c for p in line for c in p) for line in pixels)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
