#!/usr/bin/env python3
"""make-web-assets.py NODE STILL_TOOL OUT_DIR: the web page's pictures,
rendered from frame 300 of the demo by the page's own pipeline (the
WebAssembly still tool, run under Node):

  icon-192.png, icon-512.png   the web app's icons (manifest)
  apple-touch-icon.png         180 x 180, for home screens
  favicon.ico                  16 and 32 pixels, PNG inside
  preview.png                  the 4:3 picture at 640 x 480, for link previews

The icons are the desktop icons' picture: the centre square of the frame
at twice its size (three times for 512), box-filtered down."""
import os
import subprocess
import sys
import tempfile

from icon_tools import square_icon, write_ico
from png_tools import write_png

FRAME = "300"
WIDTH, HEIGHT = 320, 200


def still(node, tool, *args):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "still")
        # Old emscripten loaders take fetch() to mean a browser.
        subprocess.run([node, "--no-experimental-fetch", tool, path, FRAME, *args], check=True)
        with open(path, "rb") as f:
            return f.read()


def icon(indices, palette, size):
    scale = max(2, -(-size // HEIGHT))  # the still's scale: its square at least the icon's size
    colour_at = lambda x, y: palette[indices[(y // scale) * WIDTH + x // scale]]
    return square_icon(WIDTH * scale, HEIGHT * scale, colour_at, size)


def main():
    node, tool, out_dir = sys.argv[1:4]
    os.makedirs(out_dir, exist_ok=True)
    raw = still(node, tool)
    indices, dac = raw[:WIDTH * HEIGHT], raw[WIDTH * HEIGHT:]
    palette = [tuple(dac[3 * i:3 * i + 3]) for i in range(256)]
    for name, size in [("icon-192.png", 192), ("icon-512.png", 512), ("apple-touch-icon.png", 180)]:
        write_png(os.path.join(out_dir, name), icon(indices, palette, size))
    pngs = []
    for size in (16, 32):
        path = os.path.join(out_dir, f".favicon-{size}.png")
        write_png(path, icon(indices, palette, size))
        with open(path, "rb") as f:
            pngs.append((size, f.read()))
        os.remove(path)
    write_ico(os.path.join(out_dir, "favicon.ico"), pngs)
    w, h = 640, 480
    picture = still(node, tool, str(w), str(h))
    rows = [[tuple(picture[3 * (y * w + x):3 * (y * w + x) + 3]) for x in range(w)] for y in range(h)]
    write_png(os.path.join(out_dir, "preview.png"), rows)


if __name__ == "__main__":
    main()
