#!/usr/bin/env python3
"""screenshots.py BUILD_DIR DOCS_DIR: the pictures of the README, each of
ringzoom where people run it, taken under Xvfb once the picture is there:

  window.png          the Linux window, --scale 2
  terminal-sixel.png  xterm -ti vt340 with 256 colour registers, Sixel images
  wine.png            ringzoom.exe under Wine, --scale 2 (make windows first)
  dosbox.png          RINGZOOM.EXE in DOSBox (make dos first)
  web.png             the web page in headless Chromium, 800x600 (make web first)

A picture whose program is not built is left as it is, and said.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from screens import find_window, press, screenshot  # noqa: E402
from unprivileged import user_prefix  # noqa: E402
from xvfb import Xvfb  # noqa: E402

def shown(shot):
    """A third of the shot lit, in many colours: the picture is up (Sixel's
    colours are the palette's to 1 %, not exactly)."""
    w, h, rgb = shot
    sample = [tuple(rgb[i:i + 3]) for i in range(0, w * h * 3, 3 * 97)]
    lit = [c for c in sample if c != (0, 0, 0)]
    return len(lit) > len(sample) // 3 and len(set(lit)) >= 20


def save(shot, path):
    w, h, rgb = shot
    subprocess.run(["convert", "-size", f"{w}x{h}", "-depth", "8", "rgb:-", "-strip", path], input=rgb, check=True)
    print(f"{path}: {w}x{h}")


def take(window, env, path, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        shot = screenshot(window, env)
        if shown(shot):
            time.sleep(1.5)  # a moment into the demo, past its first frames
            save(screenshot(window, env), path)
            return True
        time.sleep(0.2)
    print(f"{path}: the picture never showed")
    return False


def run_and_take(command, env, path, find, end=None, cwd=None):
    proc = subprocess.Popen(command, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL)
    try:
        window = find()
        if not window:
            print(f"{path}: no window came")
        else:
            take(window, env, path)
            if end:
                end(window)
    finally:
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    build, docs = (os.path.abspath(a) for a in sys.argv[1:3])
    with Xvfb(size="1280x1024x24") as xvfb, tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, DISPLAY=xvfb.display, HOME=home)
        for name in ("WAYLAND_DISPLAY", "RINGZOOM_PRESENT", "COLORTERM"):
            env.pop(name, None)
        key = lambda window: press(window, "space", env)  # noqa: E731

        run_and_take([os.path.join(build, "ringzoom"), "--scale", "2"], env, os.path.join(docs, "window.png"),
                     lambda: find_window(env), key)

        program = os.path.join(home, "ringzoom")
        shutil.copy(os.path.join(build, "ringzoom"), program)
        # xterm as root now and then fails to set up its terminal: as nobody, then.
        run_and_take([*user_prefix(home, program), "xterm", "-ti", "vt340", "-xrm", "XTerm*numColorRegisters: 256", "-fa", "DejaVu Sans Mono",
                      "-fs", "10", "-bg", "black", "-fg", "white", "-geometry", "90x32+0+0", "-e", program,
                      "--terminal"], env, os.path.join(docs, "terminal-sixel.png"),
                     lambda: find_window(env, window_class="xterm", steady=True), key)

        exe = os.path.join(build, "windows", "ringzoom.exe")
        if os.path.exists(exe):
            # A prefix of its own: the folder above is now the xterm user's,
            # and Wine takes no prefix of another user's.
            wine_home = tempfile.mkdtemp(prefix="ringzoom-wine-")
            wine = dict(env, HOME=wine_home, WINEPREFIX=os.path.join(wine_home, "wine"), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d")
            subprocess.run(["wineboot", "-i"], env=wine, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=300)
            # One server for the run, its session up before the program (as the tests keep it).
            quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-p"], env=wine, timeout=60, **quiet)
            subprocess.run(["wine", "cmd", "/c", "exit"], env=wine, timeout=120, **quiet)
            run_and_take(["wine", exe, "--scale", "2"], wine, os.path.join(docs, "wine.png"),
                         lambda: find_window(wine, seconds=60, must=False), lambda w: press(w, "space", wine))
            subprocess.run(["wineserver", "-k"], env=wine, capture_output=True)
            shutil.rmtree(wine_home, ignore_errors=True)
        else:
            print(f"wine.png: no {exe} (make windows)")

        dos = os.path.join(build, "dos", "RINGZOOM.EXE")
        if os.path.exists(dos):
            conf = os.path.join(home, "dosbox.conf")
            with open(conf, "w") as f:
                f.write(f"[mixer]\nnosound=true\n[autoexec]\nmount c {os.path.dirname(dos)}\nc:\nRINGZOOM\nexit\n")
            run_and_take(["dosbox", "-conf", conf, "-noconsole"], dict(env, SDL_AUDIODRIVER="dummy"),
                         os.path.join(docs, "dosbox.png"), lambda: find_window(env, window_class="dosbox"), key,
                         cwd=home)
        else:
            print(f"dosbox.png: no {dos} (make dos)")

    page = os.path.join(build, "web")
    if os.path.exists(os.path.join(page, "index.html")):
        subprocess.run(["node", os.path.join(HERE, "..", "tests", "web", "screenshot.mjs"), page,
                        os.path.join(docs, "web.png")], check=True)
    else:
        print(f"web.png: no {page} (make web)")


if __name__ == "__main__":
    main()
