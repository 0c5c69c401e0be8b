#!/usr/bin/env python3
"""What the terminal's pictures cost, side by side with their floors.

  terminal_cost.py BUILD [sixel|peer|kitty|cells ...]   (default: all four;
  make bench-terminal, which installs img2sixel from libsixel-bin)

- peer: the Sixel encoder alone (ringzoom-image-encode) against Debian's
  img2sixel encoding the same frames from 256-colour paletted PNGs of the
  same size (no colour to reduce, no diffusion, its fast policy): CPU an
  image, at 600x450 and at 1000x750 (xterm's largest).
- sixel: ringzoom --terminal=sixel in xterm -ti vt340 with 256 registers
  (100x40 cells, Xvfb): the CPU of ringzoom and of xterm itself over the same
  seconds, and their ratio.
- kitty: ringzoom --terminal=kitty in kitty (Mesa's OpenGL under Xvfb):
  the same.
- cells: ringzoom --terminal=cells in tmux (truecolor, 80x24 and 200x60)
  against replaying its own output at the same pace: the ratio of the two
  CPU times; and what the cells cost the terminal itself, tmux's server
  and xterm (truecolor, 100x40), with the bytes a second sent.

Each figure is the CPU time (user + system, /proc) over a window of
SECONDS once the picture runs; a benchmark, not a test.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from demo_facts import palette_rgb  # noqa: E402
from unprivileged import user_prefix  # noqa: E402
from xvfb import Xvfb  # noqa: E402

SECONDS = 10
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_of(pid):
    """User + system seconds of a process so far (0 once it is gone)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS
    except OSError:
        return 0.0


def descendant(root, name, seconds=30):
    """The first process called `name` under process `root`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        parents = {}
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open(f"/proc/{entry}/stat") as f:
                        head, tail = f.read().rsplit(")", 1)
                    parents[int(entry)] = (int(tail.split()[1]), head.split("(", 1)[1])
                except OSError:
                    pass
        for pid, (_, comm) in parents.items():
            up = pid
            while up in parents and up != root:
                up = parents[up][0]
            if up == root and comm == name and pid != root:
                return pid
        time.sleep(0.1)
    raise RuntimeError(f"no {name} process under {root}")


def written_of(pid):
    """Bytes the process has written so far (0 once it is gone)."""
    try:
        with open(f"/proc/{pid}/io") as f:
            return int(next(line for line in f if line.startswith("wchar:")).split()[1])
    except (OSError, StopIteration):
        return 0


def shares(pids, seconds, written=None):
    """Each process's share of a core over the next `seconds` (and, if
    `written` is a list, the bytes a second the first one writes onto it)."""
    before, sent = [cpu_of(p) for p in pids], written_of(pids[0])
    start = time.monotonic()
    time.sleep(seconds)
    wall = time.monotonic() - start
    if written is not None:
        written.append((written_of(pids[0]) - sent) / wall)
    return [(cpu_of(p) - b) / wall for p, b in zip(pids, before)]


# ---------------------------------------------------------------- the peer
def write_paletted_png(path, width, height, indices, palette):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + indices[y * width:(y + 1) * width] for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)) +
                chunk(b"PLTE", bytes(c for rgb in palette for c in rgb)) +
                chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


def scaled(frame, width, height):
    """The frame by nearest neighbour, as the Sixel encoder scales it."""
    columns = [x * 320 // width for x in range(width)]
    rows = []
    for y in range(height):
        source = frame[(y * 200 // height) * 320:(y * 200 // height + 1) * 320]
        rows.append(bytes(source[c] for c in columns))
    return b"".join(rows)


def peer(build):
    count, start = 40, 300
    raw = subprocess.run([os.path.join(build, "ringzoom-capture"), "-o", "-", "-f", "raw", "--start", str(start),
                          "-n", str(count)], capture_output=True, check=True).stdout
    frames = [raw[i * 64000:(i + 1) * 64000] for i in range(count)]
    print(f"{'size':<10} {'ringzoom, an image':>20} {'img2sixel, an image':>20} {'img2sixel / ringzoom':>21}")
    for width, height in ((600, 450), (1000, 750)):
        with tempfile.TemporaryDirectory() as folder:
            names = []
            for i, frame in enumerate(frames):
                names.append(os.path.join(folder, f"{i:03}.png"))
                write_paletted_png(names[-1], width, height, scaled(frame, width, height), palette_rgb())
            before = os.times()
            out = subprocess.run(["img2sixel", "-d", "none", "-E", "fast", *names], capture_output=True, check=True)
            after = os.times()
        theirs = (after.children_user + after.children_system - before.children_user - before.children_system) / count
        images = out.stdout.count(b"\033P")
        if images < count:
            raise RuntimeError(f"img2sixel wrote {images} images of {count}")
        line = subprocess.run([os.path.join(build, "ringzoom-image-encode"), "sixel", str(width), str(height),
                               str(count), str(start)], capture_output=True, text=True, check=True).stdout
        ours = float(line.split('"us_an_image":')[1].split(",")[0]) / 1e6
        print(f"{width}x{height:<6} {ours * 1e3:>17.2f} ms {theirs * 1e3:>17.2f} ms {theirs / ours:>20.2f}",
              flush=True)


# ------------------------------------------------------------- the terminals
def in_terminal(build, terminal_name, command, what):  # the terminal execs itself: its pid is proc's
    """Runs ringzoom in a terminal under Xvfb; prints both CPU shares."""
    with Xvfb(size="1920x1080x24") as xvfb, tempfile.TemporaryDirectory() as folder:
        program = os.path.join(folder, "ringzoom")
        shutil.copy(os.path.join(build, "ringzoom"), program)
        env = dict(os.environ, DISPLAY=xvfb.display, HOME=folder, XDG_CONFIG_HOME=folder)
        env.pop("COLORTERM", None)
        proc = subprocess.Popen(command(folder, program), env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            ours, host = descendant(proc.pid, "ringzoom"), proc.pid
            time.sleep(3)  # past the start and the first images
            written = []
            mine, theirs = shares([ours, host], SECONDS, written)
            print(f"{what:<34} ringzoom {mine * 100:5.1f} %  {terminal_name} {theirs * 100:5.1f} %  "
                  f"ratio {mine / theirs:5.3f}  ({written[0] / 1e6:.1f} MB/s sent)", flush=True)
        finally:
            proc.kill()
            proc.wait()


def sixel(build):
    def command(folder, program):
        return [*user_prefix(folder, program), "xterm", "-ti", "vt340", "-xrm", "XTerm*numColorRegisters: 256",
                "-fa", "DejaVu Sans Mono", "-fs", "10", "-bg", "black", "-geometry", "100x40+0+0", "-e",
                program, "--terminal=sixel"]
    in_terminal(build, "xterm", command, "sixel, xterm -ti vt340, 100x40")


def kitty(build):
    def command(folder, program):
        return ["kitty", "--config", "NONE", "-o", "background=black", "-o", "remember_window_size=no",
                "-o", "initial_window_width=800", "-o", "initial_window_height=600", program, "--terminal=kitty"]
    in_terminal(build, "kitty", command, "kitty, 800x600")


# ------------------------------------------------------------------- cells
REPLAY = r"""
import os, sys, time
# The recorded output at its own pace: (seconds, bytes) pieces.
pieces = []
data = open(sys.argv[1], "rb").read()
at = 0
while at < len(data):
    stamp = float(data[at:at + 16]); size = int(data[at + 16:at + 26]); at += 26
    pieces.append((stamp, data[at:at + size])); at += size
start = time.monotonic()
for stamp, piece in pieces:
    delay = start + stamp - time.monotonic()
    if delay > 0:
        time.sleep(delay)
    os.write(1, piece)
"""

RECORD = r"""
import fcntl, os, pty, select, struct, subprocess, sys, termios, time
# ringzoom on a pty of this terminal's size, its output passed on to this
# terminal (so tmux sets the pace) and recorded, each piece with its time.
program, out_path = sys.argv[1], sys.argv[2]
size = fcntl.ioctl(1, termios.TIOCGWINSZ, b"\0" * 8)
master, slave = pty.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, size)
proc = subprocess.Popen([program, "--terminal=cells"], stdin=slave, stdout=slave, stderr=slave,
                        start_new_session=True)
os.close(slave)
start = time.monotonic()
with open(out_path, "wb") as out:
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        out.write(b"%16.6f%10d" % (time.monotonic() - start, len(chunk)) + chunk)
        os.write(1, chunk)
"""


def tmux_pane(session, command, env):
    subprocess.run(["tmux", "-L", session, "new-session", "-d", "-x", env["COLUMNS"], "-y", env["LINES"],
                    command], env=env, check=True)
    return int(subprocess.run(["tmux", "-L", session, "list-panes", "-F", "#{pane_pid}"], env=env,
                              capture_output=True, text=True, check=True).stdout.split()[0])


def cells(build):
    program = os.path.join(build, "ringzoom")
    for columns, rows in ((80, 24), (200, 60)):
        with tempfile.TemporaryDirectory() as folder:
            record, replay = os.path.join(folder, "record.py"), os.path.join(folder, "replay.py")
            with open(record, "w") as f:
                f.write(RECORD)
            with open(replay, "w") as f:
                f.write(REPLAY)
            recorded = os.path.join(folder, "out.bin")
            env = dict(os.environ, COLUMNS=str(columns), LINES=str(rows), TERM="xterm-256color",
                       COLORTERM="truecolor")
            env.pop("TMUX", None)
            session = f"rz-cost-{os.getpid()}-{columns}"
            try:
                pane = tmux_pane(session, f"exec '{sys.executable}' '{record}' '{program}' '{recorded}'", env)
                ours = descendant(pane, "ringzoom")
                server = int(subprocess.run(["tmux", "-L", session, "display-message", "-p", "#{pid}"], env=env,
                                            capture_output=True, text=True, check=True).stdout)
                time.sleep(2)
                written = []
                mine, tmux_share = shares([ours, server], SECONDS, written)
            finally:
                subprocess.run(["tmux", "-L", session, "kill-server"], env=env, capture_output=True)
            session = f"rz-floor-{os.getpid()}-{columns}"  # a server of its own: the last one may still be going
            try:
                pane = tmux_pane(session, f"exec '{sys.executable}' '{replay}' '{recorded}'", env)
                time.sleep(2)
                floor = shares([pane], SECONDS)[0]
            finally:
                subprocess.run(["tmux", "-L", session, "kill-server"], env=env, capture_output=True)
            print(f"cells, tmux {columns}x{rows:<17} ringzoom {mine * 100:5.1f} %  replay {floor * 100:5.1f} %  "
                  f"ratio {mine / floor:5.2f}  tmux {tmux_share * 100:5.1f} %  ({written[0] / 1e6:.2f} MB/s sent)",
                  flush=True)

    def command(folder, program):
        return [*user_prefix(folder, program), "xterm", "-fa", "DejaVu Sans Mono", "-fs", "10", "-bg", "black",
                "-geometry", "100x40+0+0", "-xrm", "XTerm*locale: true", "-e", "env", "COLORTERM=truecolor",
                "LC_ALL=C.UTF-8", program, "--terminal=cells"]
    in_terminal(build, "xterm", command, "cells, xterm, 100x40")


def main():
    build = sys.argv[1]
    parts = sys.argv[2:] or ["peer", "sixel", "kitty", "cells"]
    print(f"terminal_cost.py, {time.strftime('%Y-%m-%d')}, {os.cpu_count()} cores; {SECONDS} s a figure")
    for part in parts:
        {"peer": peer, "sixel": sixel, "kitty": kitty, "cells": cells}[part](build)


if __name__ == "__main__":
    main()
