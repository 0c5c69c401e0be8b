#!/usr/bin/env python3
"""ringzoom --terminal, the bytes it writes and where: under `script`, which
gives it a terminal of its own and records every byte sent to it.

- A locale that is not UTF-8 gets no byte outside ASCII (no half blocks, no
  shades); a UTF-8 one gets them.
- Standard output redirected to a file: the demo is on the controlling
  terminal, the credits in the file; standard input a pipe: the keys still
  come from the terminal.
- No terminal at all: one line and status 1, nothing written.

  terminal_io_e2e.py RINGZOOM
"""
import os
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from demo_facts import CREDITS, fail  # noqa: E402

SHADE = "\u2592".encode()
BLOCKS = [glyph.encode() for glyph in "\u2580\u2584\u2588"]  # the cells' glyphs


PICTURE_BYTES = 20000  # what a few frames of the picture take, at least


def in_terminal(command, env, key=b"q"):
    """Runs `command` in a terminal of 80x25 and types `key` once the
    terminal has had the picture's first frames (or the run has ended):
    (status, every byte the terminal got)."""
    full = dict(os.environ, SHELL="/bin/sh", **env)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "COLORTERM"):
        full.pop(name, None)
    proc = subprocess.Popen(["script", "-qefc", f"stty cols 80 rows 25 && {command}", "/dev/null"], env=full,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    got = bytearray()

    def read():
        while chunk := proc.stdout.read1(65536):
            got.extend(chunk)
    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    deadline = time.monotonic() + 60
    while len(got) < PICTURE_BYTES and proc.poll() is None and time.monotonic() < deadline:
        time.sleep(0.05)
    if proc.poll() is None:
        proc.stdin.write(key)
        proc.stdin.flush()
    try:
        proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail(f"{command}: still running 20 s after a key")
    reader.join(timeout=20)
    return proc.returncode, bytes(got)


def main():
    binary = sys.argv[1]
    credits = CREDITS.replace("\n", "\r\n").encode()

    # Locales: the picture's characters only where the codeset is UTF-8.
    for locale, term, utf8 in (("POSIX", "xterm-16color", False), ("C", "xterm-256color", False),
                               ("POSIX", "vt100", False), ("C.UTF-8", "xterm-16color", True),
                               ("C.UTF-8", "xterm-256color", True)):
        status, out = in_terminal(f"exec '{binary}' --terminal", {"LC_ALL": locale, "TERM": term})
        what = f"LC_ALL={locale} TERM={term}"
        if status != 0 or credits not in out:
            fail(f"{what}: status {status}, the credits not shown: {out[-200:]!r}")
        outside = [i for i, b in enumerate(out) if b >= 0x80]
        if not utf8 and outside:
            fail(f"{what}: {len(outside)} bytes outside ASCII, e.g. {out[outside[0] - 8:outside[0] + 16]!r}")
        if utf8 and SHADE not in out and not any(block in out for block in BLOCKS):
            fail(f"{what}: neither shades nor half blocks")
        if len(out) < PICTURE_BYTES:
            fail(f"{what}: only {len(out)} bytes: no picture")

    with tempfile.TemporaryDirectory() as folder:
        # Standard output to a file: the picture on the terminal, the
        # credits in the file, exactly as the original printed them.
        credits_file = os.path.join(folder, "credits.txt")
        status, out = in_terminal(f"exec '{binary}' --terminal > '{credits_file}'", {"TERM": "xterm-256color"})
        with open(credits_file, "rb") as f:
            written = f.read()
        if status != 0 or written != CREDITS.encode() or len(out) < PICTURE_BYTES:
            fail(f"standard output to a file: status {status}, the file holds {written!r}, "
                 f"the terminal got {len(out)} bytes")

        # Standard input a pipe: a key on the terminal still ends it.
        status, out = in_terminal(f"echo hello | '{binary}' --terminal", {"TERM": "xterm-256color"})
        if status != 0 or credits not in out:
            fail(f"standard input a pipe: status {status}, {out[-200:]!r}")

        # No terminal anywhere: said, and nothing written.
        to_file = os.path.join(folder, "f.txt")
        with open(to_file, "wb") as f:
            r = subprocess.run(["setsid", binary, "--terminal"], stdout=f, stdin=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, timeout=20,
                               env={k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")})
        said = r.stderr.decode()
        if r.returncode != 1 or os.path.getsize(to_file) != 0 or said.count("\n") != 1 or "no terminal" not in said:
            fail(f"no terminal: status {r.returncode}, {os.path.getsize(to_file)} bytes written, said {said!r}")
    print("terminal input and output: ok")


if __name__ == "__main__":
    main()
