#!/usr/bin/env python3
"""terminal-screens.py RINGZOOM OUT_DIR: the terminal shell as four classes
of terminal show it (24-bit, 256, 16 and 8 colours), each captured from a
tmux pane 1.5 s into the demo and drawn as a PNG (a cell is 4x8 pixels; the
shades mix foreground and background by their share), for the README.
"""
import os
import re
import subprocess
import sys
import time

from png_tools import write_png

CLASSES = [("truecolor", "xterm-256color", "truecolor"), ("256", "xterm-256color", ""),
           ("16", "xterm-16color", ""), ("8", "linux", "")]
ANSI = [0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
        0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF]
SHARE = {"\u2580": None, "\u2591": 0.25, "\u2592": 0.5, "\u2593": 0.75, "\u2588": 1.0, " ": 0.0}
CELL_W, CELL_H = 4, 8


def rgb(value):
    return (value >> 16 & 255, value >> 8 & 255, value & 255)


def colour_256(n):
    if n < 16:
        return rgb(ANSI[n])
    if n >= 232:
        level = 8 + 10 * (n - 232)
        return (level, level, level)
    n -= 16
    levels = [0, 95, 135, 175, 215, 255]
    return (levels[n // 36], levels[n // 6 % 6], levels[n % 6])


def parse_sgr(params, state):
    values = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(values):
        v = values[i]
        if v == 0:
            state["fg"], state["bg"] = (170, 170, 170), (0, 0, 0)
        elif 30 <= v <= 37 or 90 <= v <= 97:
            state["fg"] = rgb(ANSI[v - 30 if v < 90 else v - 90 + 8])
        elif 40 <= v <= 47 or 100 <= v <= 107:
            state["bg"] = rgb(ANSI[v - 40 if v < 100 else v - 100 + 8])
        elif v in (38, 48):
            key = "fg" if v == 38 else "bg"
            if values[i + 1] == 5:
                state[key] = colour_256(values[i + 2])
                i += 2
            else:
                state[key] = tuple(values[i + 2:i + 5])
                i += 4
        elif v == 39:
            state["fg"] = (170, 170, 170)
        elif v == 49:
            state["bg"] = (0, 0, 0)
        i += 1


def render(text, columns, rows):
    pixels = [[(0, 0, 0)] * (columns * CELL_W) for _ in range(rows * CELL_H)]
    state = {"fg": (170, 170, 170), "bg": (0, 0, 0)}
    for row, line in enumerate(text.split("\n")[:rows]):
        column = 0
        for token in re.findall(r"\x1b\[[0-9;]*m|.", line):
            if token.startswith("\x1b"):
                parse_sgr(token[2:-1], state)
                continue
            if column >= columns:
                break
            share = SHARE.get(token, 0.0)
            for y in range(CELL_H):
                if share is None:
                    colour = state["fg"] if y < CELL_H // 2 else state["bg"]
                else:
                    colour = tuple(round(f * share + b * (1 - share)) for f, b in zip(state["fg"], state["bg"]))
                for x in range(CELL_W):
                    pixels[row * CELL_H + y][column * CELL_W + x] = colour
            column += 1
    return pixels


def main():
    binary, out_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
    columns, rows = 80, 30
    for name, term, colorterm in CLASSES:
        socket = f"ringzoom-screens-{os.getpid()}"
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "COLORTERM")}
        env["LC_ALL"] = "C.UTF-8"  # the half blocks and shades are UTF-8
        command = f"env -u DISPLAY TERM={term} COLORTERM={colorterm} {binary}"
        subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", "new-session", "-d", "-x", str(columns),
                        "-y", str(rows), command], env=env, check=True)
        time.sleep(1.5)
        text = subprocess.run(["tmux", "-L", socket, "capture-pane", "-p", "-e"], capture_output=True,
                              text=True, check=True).stdout
        subprocess.run(["tmux", "-L", socket, "kill-server"], capture_output=True)
        write_png(os.path.join(out_dir, f"terminal-{name}.png"), render(text, columns, rows))
        print(f"{out_dir}/terminal-{name}.png: TERM={term} {('COLORTERM=' + colorterm) if colorterm else ''}")


if __name__ == "__main__":
    main()
