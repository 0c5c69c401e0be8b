"""What the end-to-end tests of every shell with a window share: X11
screenshots and their pixels, keys through XTEST, finding a window, the
picture letterboxed, the pointer, and how a run ends."""
import subprocess
import time

from cursor import pointer_visible
from demo_facts import CREDITS, fail
from processes import outcome
from waiting import eventually, settled

CREDITS_BYTES = CREDITS.encode()


def x(args, env, check=True):
    return subprocess.run(args, env=env, check=check, capture_output=True, text=True).stdout.strip()


def screenshot(window, env):
    """An X window's pixels (as they are on screen) as (width, height, bytes of RGB)."""
    geometry = x(["xdotool", "getwindowgeometry", "--shell", window], env)
    size = dict(line.split("=") for line in geometry.split())
    w, h = int(size["WIDTH"]), int(size["HEIGHT"])
    rgb = subprocess.run(["import", "-silent", "-window", window, "-depth", "8", "rgb:-"],
                         env=env, check=True, capture_output=True).stdout
    if len(rgb) != w * h * 3:
        fail(f"screenshot of {len(rgb)} bytes for {w}x{h}")
    return w, h, rgb


def root_shot(env, w, h):
    rgb = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "rgb:-"],
                         env=env, check=True, capture_output=True).stdout
    if len(rgb) != w * h * 3:
        fail(f"screenshot of {len(rgb)} bytes for {w}x{h}")
    return w, h, rgb


def pixel(shot, px, py):
    w, _, rgb = shot
    i = (py * w + px) * 3
    return tuple(rgb[i:i + 3])


def press(window, keys, env):
    """Keys through XTEST to the focused window (an event sent to a window
    that has never had the focus can be refused here)."""
    x(["xdotool", "windowfocus", "--sync", window], env, check=False)
    x(["xdotool", "key", keys], env)


def find_window(env, name="^ringzoom$", window_class=None, pid=None, seconds=30, steady=False, must=True):
    """The visible window of that name (or class, or process) once there is
    one; with `steady`, once the same one is found twice running (kitty may
    make a window of its own for a moment first). None came: a failure, or
    "" if not `must`."""
    how = ["--pid", str(pid)] if pid else ["--class", window_class] if window_class else ["--name", name]
    deadline, last = time.monotonic() + seconds, ""
    while time.monotonic() < deadline:
        found = x(["xdotool", "search", "--onlyvisible", *how], env, check=False).split()
        if found and (not steady or found[-1] == last):
            return found[-1] if steady else found[0]
        last = found[-1] if found else ""
        time.sleep(0.2)
    if must:
        fail(f"no window {' '.join(how)} in {seconds} s")
    return ""


def letterboxed_fill_fault(shot):
    """What is wrong with a 4:3 picture filling the height of a 16:9 screen
    (black bars of 240 left and right, the picture from top to bottom in
    many colours), or ""."""
    w, h, _ = shot
    for py in range(0, h, 9):
        for px in list(range(0, 236, 5)) + list(range(w - 236, w, 5)):
            if pixel(shot, px, py) != (0, 0, 0):
                return f"letterbox not black at {px},{py}: {pixel(shot, px, py)}"
    inside = [pixel(shot, px, py) for py in (0, 1, h // 2, h - 2, h - 1) for px in range(250, w - 250, 7)]
    if sum(c == (0, 0, 0) for c in inside) > len(inside) // 10:
        return "the picture does not reach the top and bottom of the screen"
    if len(set(inside)) < 20:
        return f"only {len(set(inside))} colours in the picture"
    return ""


def check_letterboxed_fill(take, what):
    """The screen `take()` shoots comes to show the letterboxed fill."""
    settled(take, letterboxed_fill_fault, what)


def check_pointer(env, px, py, visible, what):
    """The pointer moved to px,py over the window comes to be shown, or not."""
    x(["xdotool", "mousemove", str(px), str(py)], env)
    eventually(lambda: "" if pointer_visible(env["DISPLAY"]) == visible else
               f"the mouse pointer is {'hidden' if visible else 'shown'} over the window", what, seconds=10)


def check_exit(proc, out, err, how, said=b"", credits=CREDITS_BYTES, timeout=10):
    """The run ended on its key with the credits and nothing on standard
    error but `said`."""
    status, stdout, stderr = outcome(proc, out, err, timeout, f"still running {timeout} s after {how}")
    if status != 0:
        fail(f"exit status {status} after {how}; stderr: {stderr!r}")
    if stdout != credits:
        fail(f"standard output after {how} was {stdout!r}")
    if stderr != said:
        fail(f"standard error after {how}: {stderr!r}")
