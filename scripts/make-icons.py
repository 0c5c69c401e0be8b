#!/usr/bin/env python3
"""make-icons.py [EMULATOR ... --] CAPTURE_TOOL OUT_DIR [SIZE ...]: the application's icons,
rendered from a frame of the demo itself: frame 300 from ringzoom-capture,
its centre square, box-filtered down to each size (default 16 32 48 64 128
256), written as OUT_DIR/SIZE/ringzoom.png; and OUT_DIR/ringzoom.ico, the
Windows program's icon (16, 24, 32, 48 and 256 pixels, PNG inside). In a
cross build the tool runs under EMULATOR (qemu-aarch64 -L /, say)."""
import os
import subprocess
import sys
import tempfile

from icon_tools import square_icon, write_ico
from png_tools import read_indexed_png, write_png


def main():
    args, emulator = sys.argv[1:], []
    if "--" in args:
        cut = args.index("--")
        emulator, args = args[:cut], args[cut + 1:]
    tool, out_dir = args[0], args[1]
    sizes = [int(s) for s in args[2:]] or [16, 32, 48, 64, 128, 256]
    with tempfile.TemporaryDirectory() as folder:
        still = os.path.join(folder, "frame.png")
        subprocess.run(emulator + [tool, "-o", still, "--start", "300", "-n", "1", "--scale", "2", "-j", "1"], check=True)
        width, height, palette, pixels = read_indexed_png(still)
    colour_at = lambda x, y: palette[pixels[y * width + x]]
    for size in sizes:
        os.makedirs(os.path.join(out_dir, str(size)), exist_ok=True)
        write_png(os.path.join(out_dir, str(size), "ringzoom.png"), square_icon(width, height, colour_at, size))
    pngs = []
    with tempfile.TemporaryDirectory() as folder:
        for size in (16, 24, 32, 48, 256):
            path = os.path.join(folder, f"{size}.png")
            write_png(path, square_icon(width, height, colour_at, size))
            with open(path, "rb") as f:
                pngs.append((size, f.read()))
    write_ico(os.path.join(out_dir, "ringzoom.ico"), pngs)


if __name__ == "__main__":
    main()
