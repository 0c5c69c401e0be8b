"""What the tests of the Windows programs under Wine share: a prefix of
their own, one Wine server for a run of programs, starting one, and
which frame a 4:3 picture shows."""
import contextlib
import os
import shutil
import subprocess
import tempfile
import time

from demo_facts import CREDITS, fail, palette_rgb
from frames import captured_frames, frame_shown
from png_tools import read_rgb_png
from screens import pixel

CREDITS_CRLF = CREDITS.replace("\n", "\r\n").encode()
EXIT_SECONDS = 30  # Wine's waits for a window manager that is not there


def wine_env(prefix):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(WINEPREFIX=os.path.join(prefix, "wine"), WINEARCH="win64", WINEDEBUG="-all", HOME=prefix,
               XDG_CACHE_HOME=os.path.join(prefix, "cache"), XDG_CONFIG_HOME=os.path.join(prefix, "config"),
               XDG_DATA_HOME=os.path.join(prefix, "data"),
               WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d")
    return env


def make_prefix(env):
    r = subprocess.run(["wineboot", "-i"], env=env, capture_output=True, timeout=300)
    subprocess.run(["wineserver", "-w"], env=env, timeout=300)
    if r.returncode != 0:
        fail(f"wineboot failed ({r.returncode}): {r.stderr.decode(errors='replace')[-500:]}")


@contextlib.contextmanager
def own_prefix(name):
    """`with own_prefix(name) as (work, env):` a temporary folder `work` with
    a Wine prefix made in it, and the environment that uses it; at the end
    the prefix's server is ended and the folder removed."""
    work = tempfile.mkdtemp(prefix=name)
    env = wine_env(work)
    try:
        make_prefix(env)
        yield work, env
    finally:
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
        shutil.rmtree(work, ignore_errors=True)


@contextlib.contextmanager
def one_server(env):
    """One wineserver, kept for a run of Windows programs. Started on demand,
    Wine's server ends with each last program, and the next one boots a new
    session (services, devices), at times while the old one is still going
    away; one such run saw a program end at once, status 1, nothing printed.
    One server keeps one session for all of them."""
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-p"], env=env, check=True, timeout=60, **quiet)
    # The session's own programs start with the first program and keep its
    # standard handles: that one must be given none that a test reads.
    subprocess.run(["wine", "cmd", "/c", "exit"], env=env, check=True, timeout=120, **quiet)
    try:
        yield
    finally:
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=env, capture_output=True, timeout=60)


def start(exe, env, out, err, args=()):
    return subprocess.Popen(["wine", exe, *args], env=env, stdout=out, stderr=err, stdin=subprocess.DEVNULL)


def frame_like(shot, capture_tool, frames, scale):
    """The first frame (1-based) that a picture of 320x240 times `scale`
    shows, compared on its rows that are one frame row each (5 frame rows
    make 6 times `scale`), or 0."""
    colours = palette_rgb()
    points = [(x, y) for y in range(0, 240, 6) for x in range(0, 320, 4)]
    found, _ = frame_shown(captured_frames(capture_tool, frames),
                           lambda frame, p: pixel(shot, p[0] * scale, p[1] * scale)
                           == colours[frame[(p[1] * 200 // 240) * 320 + p[0]]], points)
    return found


def shows_exact_frame(take, started, capture_tool, work, scale, what):
    """The frame a 4:3 picture of 320x240 times `scale` shows (a screenshot
    `take` gives, the program started at monotonic `started`), once it
    equals, byte for byte, the capture tool's 4:3 picture of that frame."""
    for _ in range(3):
        shot = take()
        frames = int((time.monotonic() - started) * 71) + 70
        k = frame_like(shot, capture_tool, frames, scale)
        if k:
            png = os.path.join(work, "frame.png")
            subprocess.run([capture_tool, "-o", png, "-f", "png", "--aspect", "4:3", "--scale", str(scale),
                            "--start", str(k), "-n", "1"], check=True, capture_output=True)
            w, h, pixels = read_rgb_png(png)
            if (w, h) == shot[:2] and bytes(v for p in pixels for v in p) == shot[2]:
                return k
            fail(f"{what}: the picture shows frame {k} but not exactly as the 4:3 capture of it")
    fail(f"{what}: no frame of the demo's first seconds looks like the picture")
