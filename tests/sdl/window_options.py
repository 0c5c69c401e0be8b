#!/usr/bin/env python3
"""ringzoom's command line: a table of good and bad arguments with the exit
status and the first line expected. None of them needs a display: help,
version and mistakes are answered before any window is opened.

  window_options.py RINGZOOM VERSION
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from command_lines import shared_cases  # noqa: E402
from demo_facts import fail  # noqa: E402
from xvfb import UnusedDisplay  # noqa: E402


def main():
    with UnusedDisplay() as unused:
        check(*sys.argv[1:3], unused.display)


def check(binary, version, none):
    """The cases, with `none` a display no server runs on."""
    cases = shared_cases(version) + [
        # A way of presenting it does not know: said, before any display.
        (["RINGZOOM_PRESENT=bogus"], 2, "stderr", "ringzoom: RINGZOOM_PRESENT=bogus: not gpu, x11 or surface"),
        (["RINGZOOM_PRESENT=GPU", "--terminal"], 2, "stderr", "ringzoom: RINGZOOM_PRESENT=GPU: not gpu, x11 or surface"),
        # How the terminal shows it: one of four.
        *[(["--terminal=" + bad], 2, "stderr", f"ringzoom: --terminal={bad or repr('')}: not auto, sixel, kitty or cells")
          for bad in ("", "Sixel", "png", "auto,kitty")],
        # The screen saver's window: an X11 ID in decimal or 0x hex, nothing else.
        (["--window-id"], 2, "stderr", "ringzoom: --window-id needs a value (ID)"),
        *[(["--window-id", bad], 2, "stderr", f"ringzoom: --window-id {bad}: not a window ID (decimal or 0x hex)")
          for bad in ("0", "0x", "0x0", "12x", "-5", "+5", " 5", "0x1FFFFFFFF", "99999999999", "0o17")],
        (["--window-id=zz"], 2, "stderr", "ringzoom: --window-id zz: not a window ID (decimal or 0x hex)"),
        # A window named wins over --root (xscreensaver's settings add it to the
        # command for their preview): taken, on to the display.
        *[([f"DISPLAY={none}", *words], 1, "stderr", f"ringzoom: cannot open the X display {none}: nothing answers "
                                                     "there (start it, or set DISPLAY to one that runs)")
          for words in (["--root", "--window-id", "5"], ["--window-id=5", "--root"])],
        (["--root", "--fullscreen"], 2, "stderr", "ringzoom: --fullscreen: not with --root, whose window the saver sizes"),
        (["--window-id=0x10", "--terminal"], 2, "stderr",
         "ringzoom: --terminal: not with --window-id, whose window the saver sizes"),
        (["XSCREENSAVER_WINDOW=junk", "--root"], 2, "stderr", "ringzoom: XSCREENSAVER_WINDOW=junk: not a window ID"),
        # No display to draw on: one line, status 1.
        (["--root"], 1, "stderr", "ringzoom: cannot open the X display (DISPLAY is not set)"),
        ([f"DISPLAY={none}", "--window-id", "0x400001"], 1, "stderr",
         f"ringzoom: cannot open the X display {none}: nothing answers there (start it, or set DISPLAY to one that "
         "runs)"),
        # The window's display named, and what to do.
        ([f"DISPLAY={none}"], 1, "stderr", f"ringzoom: cannot open the X display {none}: nothing answers there "
                                           "(start it, or set DISPLAY to one that runs; --terminal shows the demo in a "
                                           "terminal)"),
    ]
    base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "RINGZOOM_PRESENT")}
    for words, status, stream, first in cases:
        settings = dict(w.split("=", 1) for w in words if "=" in w and not w.startswith("-"))
        args = [w for w in words if w.split("=", 1)[0] not in settings]
        env = {**base, **settings}
        r = subprocess.run([binary, *args], env=env, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                           timeout=20)
        text = r.stdout if stream == "stdout" else r.stderr
        other = r.stderr if stream == "stdout" else r.stdout
        line = text.split("\n", 1)[0]
        if r.returncode != status or line != first or other:
            fail(f"{' '.join(words)}: status {r.returncode}, {stream} {text!r}, "
                 f"the other stream {other!r}; expected {status} and {first!r}")
        if stream == "stderr" and text.count("\n") != 1:
            fail(f"{' '.join(words)}: more than one line: {text!r}")
    print(f"window options: {len(cases)} command lines as expected")


if __name__ == "__main__":
    main()
