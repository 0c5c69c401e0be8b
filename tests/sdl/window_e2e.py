#!/usr/bin/env python3
"""End to end: the real ringzoom binary in a window under Xvfb.

Finds the window, checks that it shows palette colours at 4:3 with a black
letterbox and that it animates, that a modifier alone and Alt+Enter do not
end it, that a key does (status 0, standard output exactly the credits),
and that SIGTERM (what a closed terminal or Ctrl-C amounts to) ends it the
same way; with standard output on /dev/full, the lost credits give one line on
standard error and status 1. Then, on a 16:9 screen: --scale 2 opens a
640x480 window, --fullscreen and Alt+Enter (with no window manager) show the
picture letterboxed over the whole new drawable, and Alt+Enter again gives
the window back its size. All with the default environment, as users run it.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from demo_facts import CREDITS, fail, palette_colours  # noqa: E402
from processes import outcome  # noqa: E402
from screens import (check_exit, check_letterboxed_fill, check_pointer, find_window, pixel, press,  # noqa: E402
                     root_shot, screenshot, x)
from waiting import changes, eventually, settled  # noqa: E402
from xvfb import Xvfb  # noqa: E402
import xlib  # noqa: E402
import xwd  # noqa: E402


def resize(window, w, h, env, fault=lambda shot: ""):
    """Resizes the window; the first shot at the new size that `fault` finds
    nothing wrong with (frames drawn at the new size come when they come)."""
    x(["xdotool", "windowsize", window, str(w), str(h)], env)
    return settled(lambda: screenshot(window, env),
                   lambda shot: f"a window of {shot[0]}x{shot[1]}" if shot[:2] != (w, h) else fault(shot),
                   f"resized to {w}x{h}")


def start(binary, env, out, err, args=()):
    return subprocess.Popen([binary, *args], env=env, stdout=out, stderr=err, stdin=subprocess.DEVNULL)


def check_options_and_fullscreen(binary, palette):
    """--scale 2, --fullscreen, and Alt+Enter with no window manager, on a
    16:9 screen."""
    with Xvfb(size="1920x1080x24") as xvfb:
        env = dict(os.environ, DISPLAY=xvfb.display)
        for name in ("WAYLAND_DISPLAY", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION", "RINGZOOM_PRESENT"):
            env.pop(name, None)
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            proc = start(binary, env, out, err, ["--scale", "2"])
            window = find_window(env)

            # 640x480 is 4:3 itself: the picture fills it, in the palette's
            # colours (2x across exactly; the rows' seams are blends), and moves.
            def fault(shot):
                if shot[:2] != (640, 480):
                    return f"a window of {shot[0]}x{shot[1]}, not 640x480"
                rows = [pixel(shot, px, py) for py in range(0, 480, 12) for px in range(0, 640, 4)]
                if sum(c == (0, 0, 0) for c in rows) > len(rows) // 20:
                    return "the picture does not fill the window"
                in_palette = sum(c in palette for c in rows)
                return f"only {in_palette} of {len(rows)} pixels in palette colours" \
                    if in_palette < len(rows) * 3 // 4 else ""
            settled(lambda: screenshot(window, env), fault, "--scale 2")
            changes(lambda: screenshot(window, env)[2], "--scale 2")
            press(window, "space", env)
            check_exit(proc, out, err, "a key with --scale 2")

        # A scale larger than the desktop: the largest that fits, centred,
        # said once on standard error.
        for scale in ("5", "16"):
            with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
                proc = start(binary, env, out, err, ["--scale", scale])
                window = find_window(env)

                def misplaced():
                    geometry = dict(line.split("=") for line in
                                    x(["xdotool", "getwindowgeometry", "--shell", window], env).split())
                    placed = tuple(int(geometry[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
                    return f"the window is at {placed}, not (320, 60, 1280, 960)" if placed != (320, 60, 1280, 960) else ""
                eventually(misplaced, f"--scale {scale} on 1920x1080")
                press(window, "space", env)
                check_exit(proc, out, err, f"a key with --scale {scale}",
                           f"ringzoom: --scale {scale} is larger than the 1920x1080 desktop: --scale 4 instead\n"
                           .encode())

        # Fullscreen by each software way: the one chosen (X11's rows, which
        # must be the one chosen here), then each forced, no renderer tried.
        for present, said in (("", b"ringzoom: presented with x11\n"),
                              ("x11", b"ringzoom: presented with x11\n"),
                              ("surface", b"ringzoom: presented with surface\n")):
            run_env = dict(env, RINGZOOM_SAY_PRESENT="1")
            if present:
                run_env["RINGZOOM_PRESENT"] = present
            with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
                proc = start(binary, run_env, out, err, ["--fullscreen"])
                window = find_window(env)
                check_letterboxed_fill(lambda: root_shot(env, 1920, 1080), f"--fullscreen ({present or 'chosen'})")
                check_pointer(env, 960, 540, False, "--fullscreen")
                press(window, "space", env)
                check_exit(proc, out, err, f"a key in fullscreen ({present or 'chosen'})", said)

        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            proc = start(binary, env, out, err)
            window = find_window(env)
            before = screenshot(window, env)[:2]
            press(window, "alt+Return", env)
            check_letterboxed_fill(lambda: root_shot(env, 1920, 1080), "Alt+Enter")
            check_pointer(env, 960, 540, False, "Alt+Enter")
            press(window, "alt+Return", env)
            after = settled(lambda: screenshot(window, env)[:2],
                            lambda now: f"the window is {now}, it was {before}" if now != before else "",
                            "Alt+Enter twice")
            geometry = dict(line.split("=") for line in
                            x(["xdotool", "getwindowgeometry", "--shell", window], env).split())
            check_pointer(env, int(geometry["X"]) + after[0] // 2, int(geometry["Y"]) + after[1] // 2, True,
                          "Alt+Enter twice")
            press(window, "space", env)
            check_exit(proc, out, err, "a key after Alt+Enter twice")


def windows_of(pid, env):
    return x(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env, check=False).split()


def wait_for_window_or_end(proc, env, what, timeout=60):
    """The run's visible window, or None once the run has ended without one."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = windows_of(proc.pid, env)
        if found:
            return found[0]
        if proc.poll() is not None:
            return None
        time.sleep(0.2)
    proc.kill()
    fail(f"{what}: neither a window nor an end in {timeout} s")


def check_no_window_is_said(proc, out, err, what):
    """Without a window: one line on standard error, status 1, nothing else."""
    out.seek(0)
    err.seek(0)
    stdout, stderr = out.read(), err.read()
    if proc.returncode != 1 or stdout or stderr.count(b"\n") != 1 or not stderr.startswith(b"ringzoom: "):
        fail(f"{what}: no window, status {proc.returncode}, standard output {stdout!r}, standard error {stderr!r}")


def check_window_always_opens(binary, shim):
    """A window every time, or one line and status 1, never a run with no
    window: on an X server that refuses new clients for a while as the
    window is made again after the renderer was tried (the first
    connection has been had), that refuses them for good from then on, and
    thirty starts at once on a loaded machine."""
    with Xvfb(size="1920x1080x24") as xvfb:
        env = dict(os.environ, DISPLAY=xvfb.display)
        for name in ("WAYLAND_DISPLAY", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION", "RINGZOOM_PRESENT"):
            env.pop(name, None)
        # The shim is no ASan library: it goes first all the same.
        asan = env.get("ASAN_OPTIONS", "")
        refusing = dict(env, LD_PRELOAD=shim, RZ_FAIL_X_CONNECT_FROM="3",
                        ASAN_OPTIONS=(asan + ":" if asan else "") + "verify_asan_link_order=0")
        for lasting, opens in (("400", True), (None, False)):
            run_env = dict(refusing)
            if lasting:
                run_env["RZ_FAIL_X_CONNECT_MS"] = lasting
            what = f"X connections refused from the third on{f' for {lasting} ms' if lasting else ''}"
            with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
                proc = start(binary, run_env, out, err)
                window = wait_for_window_or_end(proc, env, what)
                if opens and window is None:
                    out.seek(0)
                    err.seek(0)
                    fail(f"{what}: no window (status {proc.returncode}, {err.read()!r})")
                if window:
                    if not opens:
                        fail(f"{what}: a window")
                    proc.send_signal(signal.SIGTERM)
                    check_exit(proc, out, err, f"SIGTERM ({what})")
                else:
                    check_no_window_is_said(proc, out, err, what)

        busy = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(15)]
        try:
            runs = []
            for _ in range(30):
                out, err = tempfile.TemporaryFile(), tempfile.TemporaryFile()
                runs.append((start(binary, env, out, err), out, err))
            for i, (proc, out, err) in enumerate(runs):
                what = f"start {i + 1} of 30 under load"
                if wait_for_window_or_end(proc, env, what, timeout=120) is None:
                    check_no_window_is_said(proc, out, err, what)
            for proc, out, err in runs:
                if proc.poll() is None:
                    proc.send_signal(signal.SIGTERM)
            for i, (proc, out, err) in enumerate(runs):
                if proc.returncode != 1:
                    check_exit(proc, out, err, f"SIGTERM to start {i + 1} of 30 under load", timeout=60)
                out.close()
                err.close()
        finally:
            for b in busy:
                b.kill()
                b.wait()


def check_tiny_screen(binary):
    """A screen smaller than 320x240: the window fits it, and --scale 1,
    which cannot, says so in one line."""
    with Xvfb(size="200x150x24") as xvfb:
        env = dict(os.environ, DISPLAY=xvfb.display)
        env.pop("RINGZOOM_PRESENT", None)
        for args, size, said in (([], (160, 120), b""),
                                 (["--scale", "1"], (200, 150),
                                  b"ringzoom: --scale 1 is larger than the 200x150 desktop: a 200x150 window instead\n")):
            with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
                proc = start(binary, env, out, err, args)
                window = find_window(env)
                geometry = dict(line.split("=") for line in
                                x(["xdotool", "getwindowgeometry", "--shell", window], env).split())
                got = (int(geometry["WIDTH"]), int(geometry["HEIGHT"]))
                if got != size:
                    fail(f"{' '.join(args) or 'no option'} on a 200x150 screen: a window of {got}, not {size}")
                press(window, "space", env)
                check_exit(proc, out, err, f"a key on a 200x150 screen ({' '.join(args) or 'no option'})", said)


def check_depths(binary, palette):
    """Displays of other depths: 30-bit (10 bits a channel) and 16- and
    15-bit TrueColor get the picture through X11's rows, packed for them,
    in the palette's colours as those displays hold them; an 8-bit
    PseudoColor one is refused, saying so."""
    for depth, held in ((30, lambda c: c), (16, lambda c: (c[0] & 0xF8 | c[0] >> 5, c[1] & 0xFC | c[1] >> 6,
                                                        c[2] & 0xF8 | c[2] >> 5)),
                        (15, lambda c: tuple(v & 0xF8 | v >> 5 for v in c))):
        with Xvfb(size=f"800x600x{depth}") as xvfb:
            env = dict(os.environ, DISPLAY=xvfb.display, RINGZOOM_SAY_PRESENT="1")
            for name in ("WAYLAND_DISPLAY", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION", "RINGZOOM_PRESENT"):
                env.pop(name, None)
            with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
                proc = start(binary, env, out, err, ["--scale", "2"])
                window = find_window(env)
                shown = {held(c) for c in palette}

                def fault(shot):
                    w, h, got, pixels = shot
                    if (w, h, got) != (640, 480, depth):
                        return f"a window of {w}x{h} at depth {got}"
                    sample = [pixels[py * w + px] for py in range(0, h, 12) for px in range(0, w, 4)]
                    fitting = sum(c in shown for c in sample)
                    if fitting < len(sample) * 3 // 4 or len(set(sample)) < 20:
                        return f"{fitting} of {len(sample)} pixels in palette colours, {len(set(sample))} colours"
                    return ""
                settled(lambda: xwd.shot(window, env), fault, f"depth {depth}")
                changes(lambda: xwd.shot(window, env)[3], f"depth {depth}")
                press(window, "space", env)
                check_exit(proc, out, err, f"a key at depth {depth}", b"ringzoom: presented with x11\n")
    with Xvfb(size="800x600x8") as xvfb:
        env = dict(os.environ, DISPLAY=xvfb.display)
        env.pop("RINGZOOM_PRESENT", None)
        r = subprocess.run([binary], env=env, capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=20)
        if r.returncode != 1 or r.stderr != "ringzoom: 8-bit PseudoColor display not supported\n" or r.stdout:
            fail(f"an 8-bit display: status {r.returncode}, standard error {r.stderr!r}")


def check_refusing_displays(binary):
    """A server that is there and says no (an authorisation it wants and is
    not given; no room for another client): one line of ours with the
    server's own reason, status 1, nothing else, for the window and the
    screen saver alike."""
    with tempfile.TemporaryDirectory() as folder:
        authority = os.path.join(folder, "authority")
        subprocess.run(["xauth", "-f", authority, "add", ":0", ".", os.urandom(16).hex()], check=True,
                       capture_output=True)
        refusals = (("an authorisation it is not given", ["-auth", authority], 0,
                     "Authorization required, but no authorization protocol specified"),
                    ("no room for another client", ["-maxclients", "64"], 64, "Maximum number of clients reached"))
        for what, server_args, fill, reason in refusals:
            with Xvfb(size="640x480x24", args=server_args) as xvfb:
                env = dict(os.environ, DISPLAY=xvfb.display, XAUTHORITY=os.path.join(folder, "none"))
                for name in ("WAYLAND_DISPLAY", "RINGZOOM_PRESENT"):
                    env.pop(name, None)
                held = []
                try:
                    while len(held) < fill:  # every client slot taken (quietly: the refusal is expected)
                        display = xlib.open_display(xvfb.display)
                        if display is None:
                            break
                        held.append(display)
                    line = (f"ringzoom: cannot open the X display {xvfb.display}: the server refused the connection "
                            f"({reason})\n")
                    for args in ([], ["--root"]):
                        r = subprocess.run([binary, *args], env=env, capture_output=True, text=True,
                                           stdin=subprocess.DEVNULL, timeout=60)
                        if (r.returncode, r.stdout, r.stderr) != (1, "", line):
                            fail(f"{what} ({' '.join(args) or 'the window'}): status {r.returncode}, standard output "
                                 f"{r.stdout!r}, standard error {r.stderr!r}")
                finally:
                    for display in held:
                        xlib.close_display(display)


def check_window_taken_away(binary):
    """Another client destroys the window: the end, as when it is closed
    (credits, status 0). The server killed mid-run: one line of ours with
    the reason, status 1."""
    with Xvfb(size="800x600x24") as xvfb:
        env = dict(os.environ, DISPLAY=xvfb.display)
        for name in ("WAYLAND_DISPLAY", "RINGZOOM_PRESENT"):
            env.pop(name, None)
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            proc = start(binary, env, out, err)
            window = find_window(env)
            xlib.destroy_window(xvfb.display, window)
            check_exit(proc, out, err, "another client destroying the window")
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            proc = start(binary, env, out, err)
            find_window(env)
            xvfb.proc.kill()
            xvfb.proc.wait()
            status, stdout, stderr = outcome(proc, out, err, 30, "the X server killed mid-run: still running 30 s later")
            said = stderr.decode()
            line = (f"ringzoom: the connection to the X display {xvfb.display} broke (its server ended, or the "
                    "connection was closed)\n")
            if status != 1 or said != line or stdout:
                fail(f"the X server killed mid-run: status {status}, standard error {said!r}")


def main():
    binary = sys.argv[1]
    palette = palette_colours()
    with Xvfb() as xvfb:
        # What users get: no renderer variables (Xvfb's OpenGL is software,
        # so the demo draws into the window's surface itself).
        env = dict(os.environ, DISPLAY=xvfb.display)
        for name in ("WAYLAND_DISPLAY", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION", "RINGZOOM_PRESENT"):
            env.pop(name, None)
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            proc = start(binary, env, out, err)
            window = find_window(env)

            # The software rasteriser the renderer was tried on (one worker a
            # core) is gone with its display connection.
            threads = len(os.listdir(f"/proc/{proc.pid}/task"))
            if threads > 4:
                fail(f"{threads} threads to show the picture")

            # 1600x1200: 5x across, 6x down, so every pixel is exactly a palette colour.
            def exact_colours(shot):
                colours = {pixel(shot, px, py) for py in range(0, 1200, 3) for px in range(0, 1600, 3)}
                strangers = colours - palette
                if strangers:
                    return f"{len(strangers)} colours not in the palette, e.g. {sorted(strangers)[:3]}"
                return f"only {len(colours)} colours on screen" if len(colours) < 20 else ""
            resize(window, 1600, 1200, env, exact_colours)

            # It animates: two looks a few frames apart differ.
            changes(lambda: screenshot(window, env)[2], "the picture at 1600x1200")

            # 1000x700 is wider than 4:3: black bars left and right of a 933x700 picture.
            def letterboxed(shot):
                for py in range(0, 700, 7):
                    for px in list(range(0, 33)) + list(range(967, 1000)):
                        if pixel(shot, px, py) != (0, 0, 0):
                            return f"letterbox not black at {px},{py}: {pixel(shot, px, py)}"
                inside = [pixel(shot, px, py) for py in range(0, 700, 5) for px in range(40, 960, 5)]
                return "the picture does not fill its 4:3 box" if sum(c == (0, 0, 0) for c in inside) > len(inside) // 10 else ""
            resize(window, 1000, 700, env, letterboxed)

            # Neither a modifier alone nor Alt+Enter ends the demo.
            press(window, "shift", env)
            press(window, "alt+Return", env)
            time.sleep(0.5)  # what must not happen: a fixed look is all there is
            if proc.poll() is not None:
                fail("ended by a modifier or by Alt+Enter")
            press(window, "alt+Return", env)

            press(window, "space", env)
            check_exit(proc, out, err, "a key press")

        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            proc = start(binary, env, out, err)
            find_window(env)
            proc.send_signal(signal.SIGTERM)
            check_exit(proc, out, err, "SIGTERM")

        # Started with standard output or standard error closed (`>&-`): no
        # connection or file takes their place, a key and Ctrl-C still end
        # it, and the credits lost to a closed output are a failure, said.
        for closed, how, status, said in ((1, "space", 1, b"ringzoom: cannot write to standard output: Bad file "
                                                          b"descriptor\n"),
                                          (1, signal.SIGINT, 1, None), (2, signal.SIGINT, 0, b""),
                                          (2, "space", 0, b"")):
            with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
                proc = subprocess.Popen([binary], env=env, stdin=subprocess.DEVNULL,
                                        stdout=None if closed == 1 else out, stderr=None if closed == 2 else err,
                                        preexec_fn=lambda fd=closed: os.close(fd))
                window = find_window(env)
                if how == "space":
                    press(window, "space", env)
                else:
                    proc.send_signal(how)
                got, stdout, stderr = outcome(proc, out, err, 30,
                                              f"descriptor {closed} closed, {how}: still running 30 s later")
                if got != status or (closed != 1 and stdout.decode() != CREDITS) or \
                        (said is not None and closed != 2 and stderr != said):
                    fail(f"descriptor {closed} closed, {how}: status {got}, standard output {stdout!r}, "
                         f"standard error {stderr!r}")

        # Credits that cannot be written are a failure, not a success.
        with open("/dev/full", "wb") as full, tempfile.TemporaryFile() as err:
            proc = start(binary, env, full, err)
            window = find_window(env)
            press(window, "space", env)
            status = proc.wait(timeout=10)
            err.seek(0)
            message = err.read().decode()
            if status != 1 or message != "ringzoom: cannot write to standard output: No space left on device\n":
                fail(f"with standard output on /dev/full: status {status}, standard error {message!r}")
    check_refusing_displays(binary)
    check_window_taken_away(binary)
    check_options_and_fullscreen(binary, palette)
    check_depths(binary, palette)
    check_tiny_screen(binary)
    check_window_always_opens(binary, os.environ["RINGZOOM_FAILING_X_CONNECT"])
    print("window end to end: ok")


if __name__ == "__main__":
    main()
