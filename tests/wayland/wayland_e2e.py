#!/usr/bin/env python3
"""End to end: the window under a real Wayland compositor, and the
terminal in a Wayland terminal, with no X server anywhere.

sway (headless, its pixman renderer, as an ordinary user: it and every
program in it run as `nobody` when the tests run as root) with a display
of 1600x1200; grim takes its pictures and wtype types its keys (through a
virtual keyboard, held a moment so the window sees it come). Checks:
- the window opens at 1280x960 (4 x 320x240, the largest that fits in 80 %
  of the display) and shows a frame of the demo exactly, pixel for pixel the
  capture tool's 4:3 picture of that frame;
- made 1000x700 (wider than 4:3) it is letterboxed in black left and right;
- Alt+Enter makes it fullscreen, the picture over the whole display, and
  again gives it back its size;
- a key ends it: status 0, the credits on standard output;
- `ringzoom --terminal` in foot shows the picture as a Sixel image at 4:3
  in the palette's colours, and a key ends it with the credits.

  wayland_e2e.py RINGZOOM CAPTURE
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from demo_facts import CREDITS, fail, palette_colours, palette_rgb  # noqa: E402
from frames import shows_exact_frame  # noqa: E402
from png_tools import read_rgb_png  # noqa: E402
from processes import outcome  # noqa: E402
from screens import pixel  # noqa: E402
from unprivileged import user_prefix  # noqa: E402
from waiting import changes, eventually, settled  # noqa: E402

OUTPUT_W, OUTPUT_H = 1600, 1200
CONFIG = f"""output HEADLESS-1 resolution {OUTPUT_W}x{OUTPUT_H} position 0 0
default_border none
default_floating_border none
xwayland disable
focus_follows_mouse no
for_window [app_id="ringzoom"] floating enable
for_window [app_id="foot"] floating enable
"""


class Sway:
    """`with Sway() as sway:` a compositor of this test's own, in a folder
    of its own (its sockets, HOME and the programs' files)."""

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="ringzoom-wayland-")
        os.chmod(self.folder, 0o755)
        self.run_dir = os.path.join(self.folder, "run")
        os.mkdir(self.run_dir, 0o700)
        config = os.path.join(self.folder, "config")
        with open(config, "w") as f:
            f.write(CONFIG)
        self.prefix = user_prefix(self.folder, self.run_dir, config)
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK")}
        self.env.update(HOME=self.folder, XDG_RUNTIME_DIR=self.run_dir, SWAYSOCK=os.path.join(self.run_dir, "ipc"),
                        WLR_BACKENDS="headless", WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1",
                        LC_ALL="C.UTF-8")
        self.leak_suppressions()
        self.log = open(os.path.join(self.folder, "sway.log"), "w+")
        self.proc = subprocess.Popen([*self.prefix, "sway", "-c", config], env=self.env, stdout=self.log,
                                     stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while not any(n.startswith("wayland-") and not n.endswith(".lock") for n in os.listdir(self.run_dir)) or \
                subprocess.run([*self.prefix, "swaymsg", "-t", "get_version"], env=self.env,
                               capture_output=True).returncode != 0:
            if self.proc.poll() is not None or time.monotonic() > deadline:
                self.log.seek(0)
                fail(f"sway did not start: {self.log.read()[-2000:]}")
            time.sleep(0.1)
        socket = next(n for n in os.listdir(self.run_dir) if n.startswith("wayland-") and not n.endswith(".lock"))
        self.env["WAYLAND_DISPLAY"] = socket
        return self

    def leak_suppressions(self):
        """Under the leak checker, the common suppressions and SDL's Wayland
        driver's, in a file the compositor's user can read."""
        options = self.env.get("LSAN_OPTIONS")
        if not options:
            return
        merged = os.path.join(self.folder, "lsan.supp")
        with open(merged, "w") as out:
            for part in options.split(":"):
                if part.startswith("suppressions="):
                    with open(part.split("=", 1)[1]) as f:
                        out.write(f.read())
            with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan-wayland.supp")) as f:
                out.write(f.read())
        os.chmod(merged, 0o644)
        self.env["LSAN_OPTIONS"] = ":".join([p for p in options.split(":") if not p.startswith("suppressions=")] +
                                            [f"suppressions={merged}"])

    def __exit__(self, *exc):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def own(self, path):
        """A file of this test's, handed to the compositor's user."""
        user_prefix(path)
        return path

    def start(self, args, out, err):
        return subprocess.Popen([*self.prefix, *args], env=self.env, stdout=out, stderr=err,
                                stdin=subprocess.DEVNULL)

    def node(self, app_id):
        """The window of `app_id` in sway's tree, or None."""
        tree = json.loads(subprocess.run([*self.prefix, "swaymsg", "-t", "get_tree"], env=self.env,
                                         capture_output=True, text=True, check=True).stdout)
        todo = [tree]
        while todo:
            n = todo.pop()
            if n.get("app_id") == app_id:
                return n
            todo += n.get("nodes", []) + n.get("floating_nodes", [])
        return None

    def rect(self, app_id):
        n = self.node(app_id)
        return (n["rect"]["x"], n["rect"]["y"], n["rect"]["width"], n["rect"]["height"]) if n else None

    def shot(self, rect=None):
        """(w, h, RGB bytes) of the display, or of `rect` on it."""
        png = os.path.join(self.folder, "shot.png")
        geometry = ["-g", f"{rect[0]},{rect[1]} {rect[2]}x{rect[3]}"] if rect else []
        subprocess.run([*self.prefix, "grim", *geometry, png], env=self.env, check=True, capture_output=True)
        w, h, pixels = read_rgb_png(png)
        os.unlink(png)
        return w, h, bytes(v for p in pixels for v in p)

    def keys(self, *args):
        """Keys through a virtual keyboard, held a moment before and after
        (a window sees a new keyboard only once it has come)."""
        subprocess.run([*self.prefix, "wtype", "-s", "400", *args, "-s", "200"], env=self.env, check=True,
                       capture_output=True)


def window_rect(sway, app_id, what, size=None):
    """The window's place once it is there (and `size`, if given)."""
    found = []

    def fault():
        r = sway.rect(app_id)
        found[:] = [r]
        if r is None:
            return "no window"
        return f"a window of {r[2]}x{r[3]}" if size and r[2:] != size else ""
    eventually(fault, what, seconds=30)
    return found[0]


def letterbox_fault(shot, palette):
    """A picture 4:3 in the middle of a wider window, black either side."""
    w, h, _ = shot
    bar = (w - h * 4 // 3) // 2
    for y in range(0, h, 7):
        for x in list(range(0, bar - 2, 3)) + list(range(w - bar + 2, w, 3)):
            if pixel(shot, x, y) != (0, 0, 0):
                return f"the letterbox is not black at {x},{y}: {pixel(shot, x, y)}"
    inside = [pixel(shot, x, y) for y in range(0, h, 5) for x in range(bar + 3, w - bar - 3, 5)]
    shown = sum(c in palette for c in inside)
    return "" if shown > len(inside) * 3 // 4 else f"{shown} of {len(inside)} pixels of the picture in palette colours"


def check_window(sway, binary, capture, palette):
    work = tempfile.mkdtemp(prefix="ringzoom-frames-")
    try:
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            started = time.monotonic()
            proc = sway.start([binary], out, err)
            try:
                check_running_window(sway, proc, out, err, started, capture, palette, work)
            finally:
                # A failed check leaves the window running: it goes with the test.
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
        print("wayland: resized, letterboxed; fullscreen and back; a key ends it with the credits")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check_running_window(sway, proc, out, err, started, capture, palette, work):
    """From the window's first frame to the key that ends it."""
    rect = window_rect(sway, "ringzoom", "the window", (1280, 960))
    # Mesa's software rasteriser (no GPU here) may be drawing the next
    # frame into the buffer the compositor shows: up to 20 shots.
    k = shows_exact_frame(lambda: sway.shot(rect), started, capture, work, 4, "the window under sway", tries=20)
    changes(lambda: sway.shot(rect)[2], "the window under sway")
    print(f"wayland: a 1280x960 window under sway, frame {k} exactly")

    subprocess.run([*sway.prefix, "swaymsg", '[app_id="ringzoom"]', "resize", "set", "1000", "700"],
                   env=sway.env, check=True, capture_output=True)
    rect = window_rect(sway, "ringzoom", "resized to 1000x700", (1000, 700))
    settled(lambda: sway.shot(rect), lambda shot: letterbox_fault(shot, palette), "resized to 1000x700")

    sway.keys("-M", "alt", "-k", "Return", "-m", "alt")
    eventually(lambda: "" if (sway.node("ringzoom") or {}).get("fullscreen_mode") == 1 else "not fullscreen",
               "Alt+Enter")
    def fills(shot):
        sample = [pixel(shot, x, y) for y in range(0, OUTPUT_H, 9) for x in range(0, OUTPUT_W, 9)]
        shown = sum(c in palette for c in sample)
        return "" if shown > len(sample) * 3 // 4 else f"{shown} of {len(sample)} pixels in palette colours"
    settled(lambda: sway.shot(), fills, "fullscreen")
    sway.keys("-M", "alt", "-k", "Return", "-m", "alt")
    window_rect(sway, "ringzoom", "Alt+Enter again", (1000, 700))
    settled(lambda: sway.shot(sway.rect("ringzoom")), lambda shot: letterbox_fault(shot, palette),
            "back from fullscreen")

    sway.keys("-k", "space")
    status, stdout, stderr = outcome(proc, out, err, 30, "under sway: still running 30 s after a key")
    stdout, stderr = stdout.decode(), stderr.decode()
    if status != 0 or stdout != CREDITS or stderr:
        fail(f"under sway, a key: status {status}, standard output {stdout!r}, standard error {stderr!r}")


def sixel_colours(palette):
    """The palette as a Sixel image shows it: each channel in percent, back."""
    return {tuple(round(round(c * 100 / 255) * 255 / 100) for c in rgb) for rgb in palette}


def check_foot(sway, binary, palette):
    program = sway.own(shutil.copy(binary, os.path.join(sway.folder, "ringzoom")))
    status_file, out_file = os.path.join(sway.folder, "status"), os.path.join(sway.folder, "out")
    shown = sixel_colours(palette)
    with tempfile.TemporaryFile() as log:
        foot = sway.start(["foot", "-o", "colors.background=000000", "--window-size-pixels=1200x900", "sh", "-c",
                           f"'{program}' --terminal > '{out_file}'; echo $? > '{status_file}'"], log, log)
        try:
            rect = window_rect(sway, "foot", "foot")

            def fault(shot):
                w, h, rgb = shot
                lit = [(x, y) for y in range(0, h, 4) for x in range(0, w, 4) if pixel(shot, x, y) != (0, 0, 0)]
                if not lit:
                    return "nothing drawn"
                left, top = min(x for x, _ in lit), min(y for _, y in lit)
                bw, bh = max(x for x, _ in lit) - left + 4, max(y for _, y in lit) - top + 4
                if bw < 400 or abs(bw * 3 - bh * 4) > max(bw, bh) // 20:
                    return f"a picture of about {bw}x{bh}, not 4:3"
                inside = [pixel(shot, x, y) for y in range(top + 8, top + bh - 8, 6) for x in range(left + 8, left + bw - 8, 6)]
                strays = [c for c in set(inside) if not any(all(abs(a - b) <= 2 for a, b in zip(c, s)) for s in shown)]
                return f"{len(strays)} colours not the palette's: {strays[:4]}" if strays else ""
            settled(lambda: sway.shot(sway.rect("foot")), fault, "ringzoom --terminal in foot", seconds=30)
            changes(lambda: sway.shot(rect)[2], "ringzoom --terminal in foot")
            sway.keys("-k", "space")
            eventually(lambda: "" if os.path.exists(status_file) else "still running", "a key in foot", seconds=30)
            with open(status_file) as f, open(out_file) as g:
                status, credits = f.read().strip(), g.read()
            if status != "0" or credits != CREDITS:
                fail(f"in foot, a key: status {status}, standard output {credits!r}")
        finally:
            if foot.poll() is None:
                foot.terminate()
                foot.wait()
    print("wayland: ringzoom --terminal in foot, a Sixel picture at 4:3 in the palette's colours; a key ends it")


def main():
    binary, capture = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    palette = palette_colours()
    with Sway() as sway:
        # Where the compositor's user can run it; its name is the window's app_id.
        os.mkdir(os.path.join(sway.folder, "window"))
        sway.own(os.path.join(sway.folder, "window"))
        program = sway.own(shutil.copy(binary, os.path.join(sway.folder, "window", "ringzoom")))
        check_window(sway, program, capture, palette)
        check_foot(sway, binary, palette_rgb())
    print("wayland end to end: ok")


if __name__ == "__main__":
    main()
