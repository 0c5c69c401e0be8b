#!/usr/bin/env python3
"""End to end: ringzoom as an X11 screen saver, under Xvfb.

--window-id into a window this test makes (through Xlib itself): the 4:3
picture letterboxed in black, in the palette's colours, moving, following
the window as it is resized; the window destroyed, the demo ends with status
0 and no output; SIGTERM the same. Then Debian's xscreensaver, run as an
ordinary user (it launches no programs as root) with a HOME whose
.xscreensaver names `ringzoom --root`: -activate shows the picture over the
screen, -deactivate ends the program (reaped, nothing printed).

Then xscreensaver's settings dialog after an install with the default
prefix: ringzoom's description and its preview.

usage: saver_e2e.py RINGZOOM BUILD_DIR
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from demo_facts import fail, palette_colours  # noqa: E402
from processes import command_line, descendants, descendants_running, end, outcome  # noqa: E402
from screens import pixel, root_shot, screenshot  # noqa: E402
from unprivileged import user_prefix  # noqa: E402
from waiting import changes, eventually, settled  # noqa: E402
from xvfb import Xvfb  # noqa: E402

# Not 4:3, so the picture is letterboxed; sizes whose picture is a whole
# multiple of 320 wide, so that its columns are the frame's own colours.
SCREEN_W, SCREEN_H = 1280, 720


class XWindow:
    """A plain window of the test's own, mapped with no window manager."""

    def __init__(self, display, w, h, input_only=False):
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
        x.XCreateWindow.restype = ctypes.c_ulong
        x.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p,
                                    ctypes.c_ulong, ctypes.c_void_p]
        for name, args in (("XMapWindow", [ctypes.c_ulong]), ("XDestroyWindow", [ctypes.c_ulong]),
                           ("XUnmapWindow", [ctypes.c_ulong]),
                           ("XResizeWindow", [ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]),
                           ("XSync", [ctypes.c_int])):
            getattr(x, name).argtypes = [ctypes.c_void_p, *args]
        self.display = x.XOpenDisplay(display.encode())
        if not self.display:
            fail(f"cannot open {display}")
        root = x.XDefaultRootWindow(self.display)
        if input_only:  # InputOnly (2), depth and visual from the parent
            self.id = x.XCreateWindow(self.display, root, 0, 0, w, h, 0, 0, 2, None, 0, None)
        else:  # a white background: the letterbox must be ringzoom's own black
            self.id = x.XCreateSimpleWindow(self.display, root, 0, 0, w, h, 0, 0, 0xFFFFFF)
        x.XMapWindow(self.display, self.id)
        x.XSync(self.display, 0)

    def resize(self, w, h):
        self.xlib.XResizeWindow(self.display, self.id, w, h)
        self.xlib.XSync(self.display, 0)

    def unmap(self):
        self.xlib.XUnmapWindow(self.display, self.id)
        self.xlib.XSync(self.display, 0)

    def map(self):
        self.xlib.XMapWindow(self.display, self.id)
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
    changes(lambda: take()[2], what)


def wait_for(condition, what, seconds=10):
    eventually(lambda: "" if condition() else "not so", what, seconds)


def check_quiet_end(proc, out, err, how):
    status, stdout, stderr = outcome(proc, out, err, 10, f"{how}: ringzoom did not end")
    said = stdout + stderr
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


def cpu_seconds(pid):
    """The CPU time a process has used, all its threads."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def check_rests_while_unmapped(binary, env, palette):
    """An unmapped window is not drawn: the demo rests (next to no CPU time,
    against what the same seconds cost it while shown), and draws again once
    the window is mapped again."""
    window = XWindow(env["DISPLAY"], 960, 720)
    hex_id = f"0x{window.id:x}"
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = subprocess.Popen([binary, "--window-id", hex_id], env=env, stdout=out, stderr=err,
                                stdin=subprocess.DEVNULL)
        check_picture(lambda: screenshot(hex_id, env), palette, "--window-id before its window is unmapped")
        # Shown: as long as it takes to use 0.5 s of CPU (longer on a busy
        # machine), at least 2 s; then unmapped for as long again, in the
        # same minute. Resting, it may use a few clock ticks of noise.
        shown_from, started = cpu_seconds(proc.pid), time.monotonic()
        while time.monotonic() - started < 2 or (cpu_seconds(proc.pid) - shown_from < 0.5
                                                  and time.monotonic() - started < 30):
            time.sleep(0.1)
        shown, span = cpu_seconds(proc.pid) - shown_from, time.monotonic() - started
        window.unmap()
        time.sleep(0.5)  # the frame in hand finishes
        hidden_from = cpu_seconds(proc.pid)
        time.sleep(span)
        hidden = cpu_seconds(proc.pid) - hidden_from
        noise = 3 / os.sysconf("SC_CLK_TCK")
        if shown <= 0 or hidden > shown / 4 + noise:
            fail(f"an unmapped window: {hidden:.2f} s of CPU in {span:.1f} s, against {shown:.2f} s while it was "
                 "shown")
        window.map()
        check_picture(lambda: screenshot(hex_id, env), palette, "--window-id mapped again")
        check_moving(lambda: screenshot(hex_id, env), "--window-id mapped again")
        proc.send_signal(signal.SIGTERM)
        check_quiet_end(proc, out, err, "SIGTERM after its window was unmapped and mapped again")
    window.destroy()


def check_windows_that_cannot_be_drawn(binary, env):
    """A window that is not there, named either way, and one that shows
    nothing (InputOnly): one line that says why, status 1."""
    input_only = XWindow(env["DISPLAY"], 200, 200, input_only=True)
    missing = "0x3fffff0"
    cases = [
        (["--window-id", missing], {}, f"ringzoom: --window-id {missing}: no such window\n"),
        (["--root"], {"XSCREENSAVER_WINDOW": missing}, f"ringzoom: XSCREENSAVER_WINDOW={missing}: no such window\n"),
        (["--window-id", f"0x{input_only.id:x}"], {},
         f"ringzoom: cannot draw into window 0x{input_only.id:x}: it is an InputOnly window, which shows nothing\n"),
    ]
    for args, settings, said in cases:
        r = subprocess.run([binary, *args], env={**env, **settings}, capture_output=True, text=True,
                           stdin=subprocess.DEVNULL, timeout=30)
        if (r.returncode, r.stdout, r.stderr) != (1, "", said):
            fail(f"{' '.join(args)} {settings}: status {r.returncode}, output {r.stdout!r}, {r.stderr!r}; "
                 f"wanted 1 and {said!r}")
    input_only.destroy()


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
                    pids[:] = descendants_running(daemon.pid, lambda args: args == [hack, "--root"])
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


def is_preview(args):
    """ringzoom as xscreensaver-settings runs it for its preview."""
    return bool(args) and os.path.basename(args[0]) == "ringzoom" and "--root" in args and "--window-id" in args


SYSTEM_SAVER_SETTINGS = "/usr/share/xscreensaver/config"  # the only folder xscreensaver reads them from


def read_text(window, env):
    """The words a window shows, by OCR of a shot at twice its size."""
    png = subprocess.run(["import", "-silent", "-window", window, "-resize", "200%", "png:-"], env=env,
                         check=True, capture_output=True).stdout
    text = subprocess.run(["tesseract", "-", "-"], input=png, capture_output=True, check=True).stdout.decode()
    return " ".join(text.split())


def check_xscreensaver_settings(build, env, palette):
    """What a user of xscreensaver sees after `make install` with the default
    prefix: the settings dialog (xscreensaver-settings, the real one) with
    ringzoom selected shows ringzoom's description from the installed
    settings file, and its preview: the program run with --window-id added to
    its --root, drawing the picture into the preview. The system's folder is
    not touched: the installed file is shown to the dialog in a mount
    namespace of its own, over a copy of that folder."""
    with tempfile.TemporaryDirectory() as top:
        os.chmod(top, 0o755)
        destdir = os.path.join(top, "root")
        subprocess.run(["cmake", "--install", build, "--prefix", "/usr/local"], env=dict(os.environ, DESTDIR=destdir),
                       check=True, stdout=subprocess.DEVNULL)
        installed = destdir + SYSTEM_SAVER_SETTINGS + "/ringzoom.xml"
        if not os.path.isfile(installed):
            fail("make install with the default prefix put no settings where xscreensaver reads them "
                 f"({SYSTEM_SAVER_SETTINGS})")
        config = os.path.join(top, "config")
        shutil.copytree(SYSTEM_SAVER_SETTINGS, config) if os.path.isdir(SYSTEM_SAVER_SETTINGS) else os.mkdir(config)
        shutil.copy(installed, config)
        home = os.path.join(top, "home")
        os.mkdir(home)
        with open(os.path.join(home, ".xscreensaver"), "w") as settings:
            settings.write("mode: one\nselected: 0\nlock: False\nsplash: False\ntimeout: 600\n"
                           "programs: \"Ringzoom\" ringzoom --root \\n\n")
        prefix = user_prefix(home, os.path.join(home, ".xscreensaver"))
        user_env = dict(env, HOME=home, PATH=destdir + "/usr/local/bin:" + env["PATH"])
        in_namespace = ["unshare", "--mount", "sh", "-c", 'mount --bind "$0" "$1" && shift && exec "$@"', config,
                        SYSTEM_SAVER_SETTINGS]
        with tempfile.TemporaryFile() as log:
            dialog = subprocess.Popen([*in_namespace, *prefix, "xscreensaver-settings"], env=user_env, stdout=log,
                                      stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
            try:
                preview = []

                def previews():
                    """The window ids of the dialog's previews running now
                    (ringzoom --root --window-id ID, its own children)."""
                    ids = []
                    for pid in descendants_running(dialog.pid, is_preview):
                        args = command_line(pid) or []
                        if "--window-id" in args[:-1]:
                            ids.append(args[args.index("--window-id") + 1])
                    return ids

                def previewing():
                    preview[:] = previews()
                    return bool(preview) or dialog.poll() is not None

                wait_for(previewing, "xscreensaver-settings started no preview of ringzoom", seconds=30)
                if not preview:
                    log.seek(0)
                    fail(f"xscreensaver-settings ended: {log.read()!r}")

                def preview_shot():
                    """The preview as it is now, or None while there is none:
                    the dialog may re-create its preview window (and start the
                    program again) at any time, so a window seen a moment ago
                    may be gone; that is "not yet", not a failure."""
                    for window in reversed(previews()):
                        try:
                            return screenshot(window, env)
                        except subprocess.CalledProcessError:
                            continue
                    return None

                # The dialog may lay a widget of its own over part of the
                # preview for a while: most of the box showing the picture,
                # moving, is the preview drawn.
                def preview_fault(shot):
                    if shot is None:
                        return "no preview window to take"
                    w, h, _ = shot
                    bx, by, bw, bh = box(w, h)
                    inside = [pixel(shot, px, py) for py in range(by, by + bh, 3) for px in range(bx, bx + bw, 3)]
                    shown = sum(c in palette for c in inside)
                    return "" if shown > len(inside) // 2 else f"{shown} of {len(inside)} pixels in palette colours"
                settled(preview_shot, preview_fault, "xscreensaver-settings' preview", seconds=30)
                # Moving: two shots of a preview that differ (a vanished
                # window is waited past, never taken for a change).
                first = settled(preview_shot, lambda shot: "" if shot else "no preview window to take",
                                "xscreensaver-settings' preview", seconds=30)
                settled(preview_shot, lambda now: "no preview" if now is None else
                        "the picture does not change" if now == first else "", "xscreensaver-settings' preview moving",
                        seconds=30)
                dialogs = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(dialog.pid)], env=env,
                                         capture_output=True, text=True).stdout.split()
                text = " ".join(read_text(d, env) for d in dialogs)
                if "concentric rings" not in text or "No description" in text:
                    fail(f"xscreensaver-settings does not show ringzoom's description: it reads {text!r}")
            finally:
                # Its previews, found before the dialog ends and they lose their parent.
                children = descendants(dialog.pid)
                dialog.terminate()
                try:
                    dialog.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    dialog.kill()
                    dialog.wait()
                end([pid for pid in children if is_preview(command_line(pid) or [])])


def main():
    binary = os.path.abspath(sys.argv[1])
    build = os.path.abspath(sys.argv[2])
    palette = palette_colours()
    with Xvfb(size=f"{SCREEN_W}x{SCREEN_H}x24") as xvfb:
        env = dict(os.environ, DISPLAY=xvfb.display)
        env.pop("XSCREENSAVER_WINDOW", None)
        check_window_id(binary, env, palette)
        check_rests_while_unmapped(binary, env, palette)
        check_windows_that_cannot_be_drawn(binary, env)
        check_scale(binary, env, palette)
        check_xscreensaver(binary, env, palette)
        check_xscreensaver_settings(build, env, palette)
    print("screen saver end to end: ok")


if __name__ == "__main__":
    main()
