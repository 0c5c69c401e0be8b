#!/usr/bin/env python3
"""What the terminal's images cost the link: ringzoom --terminal=kitty and
--terminal=sixel on a pty of 100x31 cells of 10x20 pixels (a 800x600 box),
whose far side answers at once, for a few seconds; prints the bytes an image
(median and largest) and what that makes a second at 70 frames.

usage: terminal_image_bytes.py RINGZOOM [SECONDS]
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "terminal"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from terminal_images_e2e import FakeTerminal  # noqa: E402


def main():
    binary = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 4.0
    print("protocol  images  median bytes  largest bytes  at 70 a second")
    for how in ("kitty", "sixel"):
        term = FakeTerminal(binary, [f"--terminal={how}"])
        term.pump(seconds)
        term.end()
        # Each image ends with its status request; the first piece holds the start-up.
        images = term.out.split(b"\033[5n")[1:-1]
        sizes = sorted(len(image) for image in images)
        median = sizes[len(sizes) // 2]
        print(f"{how:8}  {len(sizes):6}  {median:12}  {sizes[-1]:13}  {median * 70 / 1e6:9.1f} MB/s")


if __name__ == "__main__":
    main()
