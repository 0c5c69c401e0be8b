"""Screenshots at any depth: xwd's dump of a window, its pixels turned into
8-bit RGB through the visual's channel masks (ImageMagick's `import`
misreads 30-bit visuals)."""
import struct
import subprocess

from demo_facts import fail


def _channel(mask):
    shift = 0
    while mask and not mask & 1:
        mask >>= 1
        shift += 1
    bits = mask.bit_length()
    return shift, bits


def _to8(value, bits):
    """A channel of `bits` bits as 8 bits, as displays widen and narrow."""
    if bits >= 8:
        return value >> (bits - 8)
    return (value << (8 - bits)) | (value >> (2 * bits - 8)) if bits >= 4 else value * 255 // ((1 << bits) - 1)


def shot(window, env):
    """(width, height, depth, [(r, g, b) ...]) of `window` ("root" for the screen)."""
    args = ["xwd", "-silent", "-root"] if window == "root" else ["xwd", "-silent", "-id", window]
    data = subprocess.run(args, env=env, check=True, capture_output=True).stdout
    fields = struct.unpack(">25I", data[:100])
    (header_size, _, _, depth, width, height, _, byte_order, _, _, _, bits_per_pixel, bytes_per_line,
     _, red_mask, green_mask, blue_mask, _, _, colours) = fields[:20]
    if bits_per_pixel not in (16, 24, 32):
        fail(f"xwd: {bits_per_pixel} bits a pixel at depth {depth}")
    start = header_size + 12 * colours
    channels = [_channel(m) for m in (red_mask, green_mask, blue_mask)]
    size = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    pixels = []
    for y in range(height):
        row = data[start + y * bytes_per_line:start + y * bytes_per_line + width * size]
        for x in range(width):
            p = int.from_bytes(row[x * size:(x + 1) * size], order)
            pixels.append(tuple(_to8(p >> s & ((1 << b) - 1), b) for s, b in channels))
    return width, height, depth, pixels
