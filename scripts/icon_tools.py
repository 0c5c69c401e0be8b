"""The demo's icons: the centre square of a still, box-filtered down to the
icon's size. Shared by the desktop icons (make-icons.py) and the web
page's (make-web-assets.py)."""
import struct


def square_icon(width, height, colour_at, size):
    """Rows of (r, g, b) for a size x size icon from the centre square of a
    width x height still whose pixel (x, y) has the colour colour_at(x, y)."""
    side = min(width, height)
    left, top = (width - side) // 2, (height - side) // 2
    rows = []
    for y in range(size):
        y0, y1 = top + y * side // size, top + (y + 1) * side // size
        row = []
        for x in range(size):
            x0, x1 = left + x * side // size, left + (x + 1) * side // size
            total, count = [0, 0, 0], 0
            for sy in range(y0, max(y1, y0 + 1)):
                for sx in range(x0, max(x1, x0 + 1)):
                    colour = colour_at(sx, sy)
                    for c in range(3):
                        total[c] += colour[c]
                    count += 1
            row.append(tuple(t // count for t in total))
        rows.append(row)
    return rows


def write_ico(path, pngs):
    """An ICO of PNG images: (size, png bytes) each."""
    header = struct.pack("<HHH", 0, 1, len(pngs))
    offset = len(header) + 16 * len(pngs)
    entries, bodies = b"", b""
    for size, body in pngs:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(body), offset + len(bodies))
        bodies += body
    with open(path, "wb") as out:
        out.write(header + entries + bodies)
