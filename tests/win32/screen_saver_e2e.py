#!/usr/bin/env python3
"""End to end: ringzoom.scr, the Windows screen saver, under Wine in Xvfb.

  screen_saver_e2e.py WINDOWS_DIR CAPTURE_TOOL

- Mistakes on its command line: one line on standard error and status 2;
  started with no console (as from Explorer), a message box instead, and
  status 2 once it is closed.
- /c, /c:HWND and no argument: the About box with the credits, status 0
  once it is closed.
- /s on a 640x480 screen: the picture over the whole screen equals, byte for
  byte, the capture tool's 4:3 picture of a frame at --scale 2; a key ends
  it with status 0 and nothing printed.
- /s on 1920x1080: letterboxed, the pointer hidden; moves of a few
  pixels leave it running, a real move ends it (status 0, nothing printed); in
  another run a click ends it.
- /p HWND, from a test program with a 152x112 window (the settings'
  preview monitor): the saver's child window fills it, follows it when it
  is made 320x240, and the saver ends quietly (status 0) when it closes.
  Wine shows nothing a program draws in another program's window, so the
  preview's pixels cannot be looked at here; the /s checks cover the
  picture, which is the same code.
"""
import os
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from demo_facts import fail  # noqa: E402
from screens import (check_exit, check_letterboxed_fill, check_pointer, find_window, letterboxed_fill_fault,  # noqa: E402
                     press, root_shot, screenshot, x)
from waiting import eventually  # noqa: E402
from frames import shows_exact_frame  # noqa: E402
from wine import EXIT_SECONDS, one_server, own_prefix, start  # noqa: E402
from xvfb import Xvfb  # noqa: E402

USAGE = " (/s to show it, /p HWND for a preview, /c for its settings)"


def check_mistakes(scr, env):
    cases = [
        (["/x"], "ringzoom.scr: /x: not a screen saver's argument"),
        (["--fullscreen"], "ringzoom.scr: --fullscreen: not a screen saver's argument"),
        (["/p"], "ringzoom.scr: /p '': not a window"),
        (["/s", "extra"], "ringzoom.scr: extra: one argument too many"),
    ]
    for words, said in cases:
        r = subprocess.run(["wine", scr, *words], env=env, capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        if r.returncode != 2 or r.stdout or r.stderr != (said + USAGE + "\r\n").encode():
            fail(f"ringzoom.scr {' '.join(words)}: status {r.returncode}, stdout {r.stdout!r}, "
                 f"stderr {r.stderr!r}; expected status 2 and {said!r}")
    print("saver: a mistake is one line and status 2")


def started_detached(exe_dir, env, words):
    """The saver started as Explorer starts a program (no console, no
    handles), through the test program that prints its status."""
    starter = os.path.join(exe_dir, "test-programs", "start_detached.exe")
    return subprocess.Popen(["wine", starter, os.path.join(exe_dir, "ringzoom.scr"), *words], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)


def box_closed_status(proc, env, title, what):
    """A message box titled `title` shows; Return closes it; what the program
    then writes (standard output, standard error) as it ends."""
    box = find_window(env, name=f"^{title}$")
    press(box, "Return", env)
    try:
        return proc.communicate(timeout=EXIT_SECONDS)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail(f"{what}: still running after its box was closed")


def check_boxes(exe_dir, scr, env):
    """Without a console a mistake shows in a box; the settings are a box."""
    out, _ = box_closed_status(started_detached(exe_dir, env, ["/x"]), env, "ringzoom", "a mistake with no console")
    if out != b"status 2\r\n":
        fail(f"ringzoom.scr /x with no console: {out!r}, not status 2")
    for words in ([], ["/c"], ["/C:123456"]):
        proc = subprocess.Popen(["wine", scr, *words], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                stdin=subprocess.DEVNULL)
        out, err = box_closed_status(proc, env, "Ringzoom", f"ringzoom.scr {' '.join(words)}")
        if proc.returncode != 0 or out or err:
            fail(f"ringzoom.scr {' '.join(words)}: status {proc.returncode}, {out!r}, {err!r} after its box")
    print("saver: a mistake with no console is a box (status 2); /c, /c:HWND and nothing open the About box")


def check_quiet_end(proc, out, err, how):
    check_exit(proc, out, err, how, credits=b"", timeout=EXIT_SECONDS)


def check_exact_show(scr, env, capture_tool, work):
    """/s on 640x480: exactly the 4:3 picture at twice its size; a key ends it."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        started = time.monotonic()
        proc = start(scr, env, out, err, ["/s"])
        window = find_window(env)
        eventually(lambda: "" if screenshot(window, env)[:2] == (640, 480) else "a window of another size",
                   "the saver over the whole 640x480 screen")
        k = shows_exact_frame(lambda: root_shot(env, 640, 480), started, capture_tool, work, 2, "/s on 640x480")
        press(window, "space", env)
        check_quiet_end(proc, out, err, "a key in the saver")
    print(f"saver: /s on 640x480 shows frame {k} exactly; a key ends it quietly")


def still_shown(proc, env, what, seconds=3):
    """What must not happen, looked for as long as it takes to be seen: a
    saver that ends hides its picture, or is gone, within a second or two
    here (one ended on a move of two pixels was seen both ways in 3 s)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        fault = letterboxed_fill_fault(root_shot(env, 1920, 1080))
        if fault or proc.poll() is not None:
            fail(f"{what} ended the saver ({fault or 'it ended'})")


def check_show(scr, env):
    """/s on 1920x1080: letterboxed, no pointer; the mouse's slack; a click."""
    # The pointer where Wine believes it is before it has seen it move (the
    # screen's centre): where the saver measures moves from.
    x(["xdotool", "mousemove", "960", "540"], env)
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = start(scr, env, out, err, ["/s"])
        find_window(env)
        check_letterboxed_fill(lambda: root_shot(env, 1920, 1080), "/s")
        check_pointer(env, 960, 540, False, "/s")
        # A table's tremor, not a person: moves of a few pixels.
        for to in (("962", "541"), ("960", "543")):
            x(["xdotool", "mousemove", *to], env)
            still_shown(proc, env, f"a mouse move of a few pixels (to {','.join(to)})")
        x(["xdotool", "mousemove", "1200", "700"], env)
        check_quiet_end(proc, out, err, "the mouse moved")
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = start(scr, env, out, err, ["-S"])
        find_window(env)
        check_letterboxed_fill(lambda: root_shot(env, 1920, 1080), "-S")
        x(["xdotool", "click", "1"], env)
        check_quiet_end(proc, out, err, "a click")
    print("saver: /s letterboxed without a pointer; a small move leaves it, a real move or a click ends it")


class PreviewParent:
    """The test program that stands in for the settings' preview monitor."""

    def __init__(self, exe_dir, env):
        self.proc = subprocess.Popen(
            ["wine", os.path.join(exe_dir, "test-programs", "preview_parent.exe"),
             os.path.join(exe_dir, "ringzoom.scr")], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL)
        self.lines = []
        threading.Thread(target=self._read, daemon=True).start()
        self.wait_for("started")

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line.decode().strip())

    def wait_for(self, line, seconds=60):
        eventually(lambda: "" if line in self.lines else f"it said {self.lines}",
                   f"the preview parent saying {line!r}", seconds)

    def tell(self, command):
        self.proc.stdin.write(command.encode() + b"\n")
        self.proc.stdin.flush()

    def children(self):
        self.lines.clear()
        self.tell("children")
        self.wait_for("done")
        return [line for line in self.lines if line.startswith("child ")]


def expect_children(parent, child, what):
    eventually(lambda: "" if parent.children() == [child] else f"its children are {parent.children()}", what)


def check_preview(exe_dir, env):
    parent = PreviewParent(exe_dir, env)
    try:
        expect_children(parent, "child 152 112 shown saver", "the saver's window shown over the 152x112 preview")
        parent.tell("size 320 240")
        expect_children(parent, "child 320 240 shown saver", "the saver's window following the preview to 320x240")
        parent.lines.clear()
        parent.tell("close")
        parent.wait_for("status 0")
        parent.proc.wait(timeout=EXIT_SECONDS)
    finally:
        if parent.proc.poll() is None:
            parent.proc.kill()
    print("saver: /p HWND fills the preview, follows its size and ends quietly with it")


def main():
    exe_dir, capture_tool = sys.argv[1:3]
    scr = os.path.join(exe_dir, "ringzoom.scr")
    with own_prefix("ringzoom-saver-") as (work, env):
        with one_server(env):
            check_mistakes(scr, env)
        with Xvfb(size="640x480x24") as xvfb:
            display_env = dict(env, DISPLAY=xvfb.display)
            with one_server(display_env):
                check_exact_show(scr, display_env, capture_tool, work)
        with Xvfb(size="1920x1080x24") as xvfb:
            display_env = dict(env, DISPLAY=xvfb.display)
            with one_server(display_env):
                check_show(scr, display_env)
                check_boxes(exe_dir, scr, display_env)
                check_preview(exe_dir, display_env)
    print("screen saver end to end: ok")


if __name__ == "__main__":
    main()
