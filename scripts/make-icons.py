#!/usr/bin/env python3
"""make-icons.py CAPTURE_TOOL OUT_DIR [SIZE ...]: the application's icons,
rendered from a frame of the demo itself: frame 300 from ringzoom-capture,
its centre square, box-filtered down to each size (default 16 32 48 64 128
256), written as OUT_DIR/SIZE/ringzoom.png."""
import os
import subprocess
import sys
import tempfile

from png_tools import read_indexed_png, write_png


def main():
    tool, out_dir = sys.argv[1], sys.argv[2]
    sizes = [int(s) for s in sys.argv[3:]] or [16, 32, 48, 64, 128, 256]
    with tempfile.TemporaryDirectory() as folder:
        still = os.path.join(folder, "frame.png")
        subprocess.run([tool, "-o", still, "--start", "300", "-n", "1", "--scale", "2", "-j", "1"], check=True)
        width, height, palette, pixels = read_indexed_png(still)
    side = height  # the centre square of the 640x400 still
    left = (width - side) // 2
    for size in sizes:
        rows = []
        for y in range(size):
            y0, y1 = y * side // size, (y + 1) * side // size
            row = []
            for x in range(size):
                x0, x1 = left + x * side // size, left + (x + 1) * side // size
                total, count = [0, 0, 0], 0
                for sy in range(y0, max(y1, y0 + 1)):
                    for sx in range(x0, max(x1, x0 + 1)):
                        colour = palette[pixels[sy * width + sx]]
                        for c in range(3):
                            total[c] += colour[c]
                        count += 1
                row.append(tuple(t // count for t in total))
            rows.append(row)
        os.makedirs(os.path.join(out_dir, str(size)), exist_ok=True)
        write_png(os.path.join(out_dir, str(size), "ringzoom.png"), rows)


if __name__ == "__main__":
    main()
