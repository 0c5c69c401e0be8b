#!/usr/bin/env python3
"""End to end: ringzoom as an X11 screen saver, under Xvfb.

--window-id into a window this test makes (through Xlib itself): the 4:3
picture letterboxed in black, in the palette's colours, moving, following
the window as it is resized; the window destroyed, the demo ends with status
0 and no output; SIGTERM the same. Then Debian's xscreensaver, run as an
ordinary user (it launches no programs as root) with a HOME whose
.xscreensaver names `ringzoom --root`: -activate shows the picture over the
screen, -deactivate ends the program (reaped, nothing printed).

usage: saver_e2e.py RINGZOOM
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from demo_facts import fail, palette_colours
from unprivileged import user_prefix
from window_e2e import pixel, root_shot, screenshot
from xvfb import Xvfb

# Not 4:3, so the picture is letterboxed; sizes whose picture is a whole
# multiple of 320 wide, so that its columns are the frame's own colours.
SCREEN_W, SCREEN_H = 1280, 720


class XWindow:
    """A plain window of the test's own, mapped with no window manager."""

    def __init__(self, display, w, h):
        self.xlib = ctypes.CDLL("libX11.so.6")
        x = self.xlib
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                          ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                          ctypes.c_ulong]
        for name, args in (("XMapWindow", [ctypes.c_ulong]), ("XDestroyWindow", [ctypes.c_ulong]),
                           ("XResizeWindow", [ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]),
                           ("XSync", [ctypes.c_int])):
            getattr(x, name).argtypes = [ctypes.c_void_p, *args]
        self.display = x.XOpenDisplay(display.encode())
        if not self.display:
            fail(f"cannot open {display}")
        # A white background: the letterbox must be ringzoom's own black.
        self.id = x.XCreateSimpleWindow(self.display, x.XDefaultRootWindow(self.display), 0, 0, w, h, 0, 0,
                                        0xFFFFFF)
        x.XMapWindow(self.display, self.id)
        x.XSync(self.display, 0)

    def resize(self, w, h):
        self.xlib.XResizeWindow(self.display, self.id, w, h)
        self.xlib.XSync(self.display, 0)

    def destroy(self):
        self.xlib.XDestroyWindow(self.display, self.id)
        self.xlib.XSync(self.display, 0)


def box(w, h):
    """Where the 4:3 picture goes in w x h: as wide as fits, centred."""
    bw, bh = w, w * 3 // 4
    if bh > h:
        bw, bh = h * 4 // 3, h
    return (w - bw) // 2, (h - bh) // 2, bw, bh


def picture_fault(shot, palette, area=None):
    """What is wrong with the picture in its box (of the shot, or of `area`
    inside it), or "": black around it, mostly palette colours inside (the
    rows' seams are blends)."""
    ox, oy, w, h = area or (0, 0, shot[0], shot[1])
    bx, by, bw, bh = box(w, h)
    bx, by = bx + ox, by + oy
    inside, outside = [], []
    for py in range(oy, oy + h, 3):
        for px in range(ox, ox + w, 3):
            within = bx <= px < bx + bw and by <= py < by + bh
            (inside if within else outside).append(pixel(shot, px, py))
    if any(c != (0, 0, 0) for c in outside):
        return "the letterbox is not black"
    if sum(c == (0, 0, 0) for c in inside) > len(inside) // 20:
        return f"the picture does not fill its {bw}x{bh} box"
    in_palette = sum(c in palette for c in inside)
    if in_palette < len(inside) * 3 // 4:
        return f"only {in_palette} of {len(inside)} pixels in palette colours"
    return ""


def check_picture(take, palette, what, area=None):
    """The picture as it should be, within a few seconds (the first frames
    take longer on a loaded machine)."""
    deadline = time.monotonic() + 10
    while True:
        fault = picture_fault(take(), palette, area)
        if not fault:
            return
        if time.monotonic() > deadline:
            fail(f"{what}: {fault}")
        time.sleep(0.2)


def check_moving(take, what):
    first = take()
    for _ in range(20):
        time.sleep(0.1)
        if take()[2] != first[2]:
            return
    fail(f"{what}: the picture does not move")


def wait_for(condition, what, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    fail(what)


def check_quiet_end(proc, out, err, how):
    try:
        status = proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail(f"{how}: ringzoom did not end")
    out.seek(0)
    err.seek(0)
    said = out.read() + err.read()
    if status != 0 or said:
        fail(f"{how}: status {status}, output {said!r} (wanted 0 and nothing)")


def check_window_id(binary, env, palette):
    for id_format in ("0x{:x}", "{:d}"):
        window = XWindow(env["DISPLAY"], 700, 480)
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            proc = subprocess.Popen([binary, "--window-id", id_format.format(window.id)], env=env, stdout=out,
                                    stderr=err, stdin=subprocess.DEVNULL)
            hex_id = f"0x{window.id:x}"
            check_picture(lambda: screenshot(hex_id, env), palette, "--window-id at 700x480")
            check_moving(lambda: screenshot(hex_id, env), "--window-id")
            window.resize(640, 600)
            wait_for(lambda: screenshot(hex_id, env)[:2] == (640, 600), "the window did not take 640x600")
            check_picture(lambda: screenshot(hex_id, env), palette, "--window-id resized to 640x600")
            if id_format.startswith("0x"):
                window.destroy()
                check_quiet_end(proc, out, err, "its window destroyed")
            else:
                proc.send_signal(signal.SIGTERM)
                check_quiet_end(proc, out, err, "SIGTERM")
                window.destroy()


def check_scale(binary, env, palette):
    """--scale in a saver: the picture no larger than 2 x 320x240, centred."""
    window = XWindow(env["DISPLAY"], 1000, 600)
    hex_id = f"0x{window.id:x}"
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = subprocess.Popen([binary, "--window-id", hex_id, "--scale", "2"], env=env, stdout=out, stderr=err,
                                stdin=subprocess.DEVNULL)
        check_picture(lambda: screenshot(hex_id, env), palette, "--scale 2 in 1000x600", area=(180, 60, 640, 480))
        proc.send_signal(signal.SIGTERM)
        check_quiet_end(proc, out, err, "SIGTERM with --scale 2")
    window.destroy()


def running(pid):
    """True while `pid` exists and is not a zombie."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def exists(pid):
    return os.path.exists(f"/proc/{pid}")


def check_xscreensaver(binary, env, palette):
    with tempfile.TemporaryDirectory() as home:
        # The program beside the settings, where the saver's user can run it.
        hack = os.path.join(home, "ringzoom")
        shutil.copy(binary, hack)
        with open(os.path.join(home, ".xscreensaver"), "w") as settings:
            settings.write("mode: one\nselected: 0\nlock: False\nsplash: False\nfade: False\nunfade: False\n"
                           "timeout: 600\n"
                           f"programs: \"ringzoom\" {hack} --root \\n\n")
        saver_env = dict(env, HOME=home)
        # xscreensaver launches no programs as root.
        prefix = user_prefix(home, hack, os.path.join(home, ".xscreensaver"))
        with tempfile.TemporaryFile() as log:
            daemon = subprocess.Popen([*prefix, "xscreensaver", "-no-splash"], env=saver_env, stdout=log,
                                      stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
            try:
                # The daemon answers commands once it is up.
                wait_for(lambda: subprocess.run(["xscreensaver-command", "-time"], env=saver_env,
                                                capture_output=True).returncode == 0,
                         "xscreensaver did not start")
                subprocess.run(["xscreensaver-command", "-activate"], env=saver_env, check=True,
                               capture_output=True)
                pids = []

                def hack_running():
                    found = subprocess.run(["pgrep", "-f", "-x", f"{hack} --root"], capture_output=True, text=True)
                    pids[:] = [int(p) for p in found.stdout.split()]
                    return bool(pids)

                wait_for(hack_running, "xscreensaver -activate did not start ringzoom --root")
                shot = lambda: root_shot(env, SCREEN_W, SCREEN_H)
                check_picture(shot, palette, "xscreensaver -activate")
                check_moving(shot, "xscreensaver -activate")
                subprocess.run(["xscreensaver-command", "-deactivate"], env=saver_env, check=True,
                               capture_output=True)
                wait_for(lambda: not any(exists(pid) for pid in pids),
                         "xscreensaver -deactivate: ringzoom did not end, or was left a zombie "
                         f"(running: {[p for p in pids if running(p)]})")
            finally:
                subprocess.run(["xscreensaver-command", "-exit"], env=saver_env, capture_output=True)
                try:
                    daemon.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    daemon.kill()
                    daemon.wait()
            log.seek(0)
            said = [line for line in log.read().decode(errors="replace").splitlines() if "ringzoom" in line]
            if said:
                fail(f"xscreensaver's log has lines from or about ringzoom: {said}")


def main():
    binary = os.path.abspath(sys.argv[1])
    palette = palette_colours()
    with Xvfb(size=f"{SCREEN_W}x{SCREEN_H}x24") as xvfb:
        env = dict(os.environ, DISPLAY=xvfb.display)
        env.pop("XSCREENSAVER_WINDOW", None)
        check_window_id(binary, env, palette)
        check_scale(binary, env, palette)
        check_xscreensaver(binary, env, palette)
    print("screen saver end to end: ok")


if __name__ == "__main__":
    main()
