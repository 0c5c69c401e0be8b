#!/usr/bin/env python3
"""End to end: the Windows build (ringzoom.exe) under Wine in Xvfb.

  windows_e2e.py WINDOWS_DIR NATIVE_FRAME_HASHES CAPTURE_TOOL VERSION

Wine gets a prefix of its own in a temporary folder (HOME there too, so
nothing is written to the real one; no menu entries, no Mono or Gecko).
Then:
- the frame-hash program built for Windows prints the native hashes (frames
  1-300, all three stages, and the late windows);
- the command line as on Linux (--terminal refused in one line), messages
  with Windows' line ends;
- on a 1920x1080 screen: the default window (3x, 960x720) shows the
  palette's colours at 4:3 and moves; Shift alone does not end it; Alt+Enter
  shows it letterboxed over the whole screen with the pointer hidden, and
  again gives the window back; a key ends it with status 0 and the credits;
- --scale 2 opens 640x480, Alt+F4 (closing the window) ends it the same way;
- --scale 1 is 320x240 and equals, byte for byte, a frame of the capture
  tool's 4:3 picture (the window's own scaler);
- --fullscreen covers the screen, letterboxed, the pointer hidden;
- started as Explorer starts it (no console, no handles), a key ends it
  with status 0;
- at an interactive cmd prompt, "ringzoom" (ringzoom.com) is waited for,
  prints before the next prompt and leaves its status in %ERRORLEVEL%;
- the programs: without debugging information, the exe and the screen
  saver GUI programs, the launcher a console one; the icon, the version and
  Windows' own DLLs only.
Without a window manager Wine waits a second for each hidden window to be
withdrawn, so the end can take a few seconds here.
"""
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from command_lines import shared_cases  # noqa: E402
from demo_facts import fail, palette_rgb  # noqa: E402
from screens import (check_exit, check_letterboxed_fill, check_pointer, find_window, pixel, press,  # noqa: E402
                     root_shot, screenshot)
from waiting import changes, settled  # noqa: E402
from xvfb import Xvfb  # noqa: E402
from frames import shows_exact_frame  # noqa: E402
from wine import CREDITS_CRLF, EXIT_SECONDS, one_server, own_prefix, start  # noqa: E402


def check_frame_hashes(exe_dir, native_tool, env):
    native = subprocess.run([native_tool, "--dos-plan"], capture_output=True, check=True, timeout=120).stdout
    r = subprocess.run(["wine", os.path.join(exe_dir, "ringzoom-frame-hashes.exe"), "--dos-plan"], env=env,
                       capture_output=True, timeout=300)
    windows = r.stdout.replace(b"\r\n", b"\n")
    if r.returncode != 0 or windows != native:
        first = next((i for i, (a, b) in enumerate(zip(native.splitlines(), windows.splitlines())) if a != b), None)
        fail(f"Windows frame hashes (status {r.returncode}) differ from native ones"
             + (f" at line {first + 1}: {windows.splitlines()[first]!r}" if first is not None else ""))
    print(f"windows: {len(native.splitlines())} frames hash as the native build's")


def check_options(exe, env, version):
    cases = shared_cases(version) + [
        (["--terminal"], 2, "stderr",
         "ringzoom: --terminal: there is no terminal shell here; the demo shows in a window"),
        # X11's screen-saver options are not Windows' (its savers are .scr programs).
        (["--root"], 2, "stderr", "ringzoom: unknown option --root (see --help)"),
    ]
    for words, status, stream, first in cases:
        r = subprocess.run(["wine", exe, *words], env=env, capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        text, other = (r.stdout, r.stderr) if stream == "stdout" else (r.stderr, r.stdout)
        line = text.split(b"\r\n", 1)[0].decode(errors="replace")
        if r.returncode != status or line != first or other:
            fail(f"{' '.join(words)}: status {r.returncode}, {stream} {text!r}, the other stream {other!r}; "
                 f"expected {status} and {first!r}")
        if stream == "stderr" and (text.count(b"\n") != 1 or not text.endswith(b"\r\n")):
            fail(f"{' '.join(words)}: not one line with Windows' line end: {text!r}")


def palette_picture_fault(shot, palette, size):
    """What is wrong with a shot that should be a window of `size` that the
    picture fills, its pixels mostly palette colours (the rest: the smooth
    scale's seams), in many colours; or ""."""
    w, h, _ = shot
    if (w, h) != size:
        return f"a window of {w}x{h}, not {size[0]}x{size[1]}"
    sample = [pixel(shot, px, py) for py in range(0, h, 6) for px in range(0, w, 3)]
    if sum(c == (0, 0, 0) for c in sample) > len(sample) // 20:
        return "the picture does not fill the window"
    if sum(c in palette for c in sample) < len(sample) * 3 // 4 or len(set(sample)) < 20:
        return f"{sum(c in palette for c in sample)} of {len(sample)} pixels in palette colours, {len(set(sample))} colours"
    return ""


def check_scale_one(exe, env, capture_tool, work):
    """--scale 1: a 320x240 window holding exactly the capture tool's 4:3
    picture of one frame."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        started = time.monotonic()
        proc = start(exe, env, out, err, ["--scale", "1"])
        window = find_window(env)
        settled(lambda: screenshot(window, env), lambda shot: palette_picture_fault(shot, set(palette_rgb()), (320, 240)),
                "--scale 1")
        k = shows_exact_frame(lambda: screenshot(window, env), started, capture_tool, work, 1, "--scale 1")
        press(window, "space", env)
        check_exit(proc, out, err, "a key with --scale 1", credits=CREDITS_CRLF, timeout=EXIT_SECONDS)
    print(f"windows: --scale 1 shows frame {k} exactly")


def check_window(exe, env, palette):
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = start(exe, env, out, err)
        window = find_window(env)
        settled(lambda: screenshot(window, env), lambda shot: palette_picture_fault(shot, palette, (960, 720)),
                "the default window on 1920x1080")
        changes(lambda: screenshot(window, env)[2], "the default window")
        press(window, "shift", env)
        time.sleep(0.5)  # what must not happen: a fixed look is all there is
        if proc.poll() is not None:
            fail("Shift alone ended it")
        press(window, "alt+Return", env)
        check_letterboxed_fill(lambda: root_shot(env, 1920, 1080), "Alt+Enter")
        check_pointer(env, 960, 540, False, "Alt+Enter")
        press(window, "alt+Return", env)
        settled(lambda: screenshot(window, env)[:2],
                lambda size: f"the window is {size}, not 960x720" if size != (960, 720) else "", "Alt+Enter twice")
        if proc.poll() is not None:
            fail("Alt+Enter ended it")
        press(window, "space", env)
        check_exit(proc, out, err, "a key", credits=CREDITS_CRLF, timeout=EXIT_SECONDS)

    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = start(exe, env, out, err, ["--scale", "2"])
        window = find_window(env)
        settled(lambda: screenshot(window, env), lambda shot: palette_picture_fault(shot, palette, (640, 480)),
                "--scale 2")
        press(window, "alt+F4", env)
        check_exit(proc, out, err, "closing the window (Alt+F4)", credits=CREDITS_CRLF, timeout=EXIT_SECONDS)

    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = start(exe, env, out, err, ["--fullscreen"])
        window = find_window(env)
        check_letterboxed_fill(lambda: root_shot(env, 1920, 1080), "--fullscreen")
        check_pointer(env, 960, 540, False, "--fullscreen")
        press(window, "space", env)
        check_exit(proc, out, err, "a key in fullscreen", credits=CREDITS_CRLF, timeout=EXIT_SECONDS)


class Prompt:
    """An interactive cmd (as a user types at it), its output read as it
    comes; each line is typed once the prompt is back, as a person would."""

    def __init__(self, env, folder):
        self.proc = subprocess.Popen(["wine", "cmd"], env=env, cwd=folder, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.out = b""
        self.prompt = ("Z:" + os.path.abspath(folder).replace("/", "\\") + ">").encode()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.wait_for(lambda: self.out.count(self.prompt) >= 1, "the first prompt")

    def _read(self):
        while chunk := self.proc.stdout.read1(4096):
            self.out += chunk

    def wait_for(self, condition, what, seconds=60):
        deadline = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > deadline:
                self.proc.kill()
                fail(f"cmd: no {what} in {seconds} s; it showed {self.out[-300:]!r}")
            time.sleep(0.05)

    def type(self, line):
        """Types the line; returns the output from then on once the prompt is back."""
        start, prompts = len(self.out), self.out.count(self.prompt)
        self.proc.stdin.write(line.encode() + b"\r\n")
        self.proc.stdin.flush()
        return start, prompts

    def after(self, start, prompts):
        self.wait_for(lambda: self.out.count(self.prompt) > prompts, "prompt after the command")
        return self.out[start:]

    def close(self):
        self.proc.stdin.write(b"exit\r\n")
        self.proc.stdin.flush()
        self.proc.wait(timeout=60)


def check_started_from_a_prompt(exe_dir, env):
    """Typed at a cmd prompt, "ringzoom" behaves as a console program does:
    the prompt waits for it, its lines come before the next prompt, and
    %ERRORLEVEL% is its status (ringzoom.com, found first, waits for the
    GUI program)."""
    prompt = Prompt(env, exe_dir)
    try:
        shown = prompt.after(*prompt.type("ringzoom --bogus"))
        said = b"ringzoom: unknown option --bogus (see --help)\r\n"
        if said not in shown.split(prompt.prompt)[0]:
            fail(f"ringzoom --bogus at a prompt: its message is not before the next prompt: {shown!r}")
        status = prompt.after(*prompt.type("echo after %ERRORLEVEL%"))
        if b"after 2\r\n" not in status:
            fail(f"ringzoom --bogus at a prompt: %ERRORLEVEL% is not its status 2: {status!r}")
        typed = prompt.type("ringzoom")
        window = find_window(env)
        press(window, "space", env)
        shown = prompt.after(*typed)
        if CREDITS_CRLF not in shown.split(prompt.prompt)[0]:
            fail(f"ringzoom at a prompt: the credits are not before the next prompt: {shown!r}")
        status = prompt.after(*prompt.type("echo after %ERRORLEVEL%"))
        if b"after 0\r\n" not in status:
            fail(f"ringzoom at a prompt: %ERRORLEVEL% is not its status 0: {status!r}")
    finally:
        prompt.close()
    r = subprocess.run(["wine", "cmd", "/c", "ringzoom", "--bogus"], env=env, cwd=exe_dir, capture_output=True,
                       timeout=120)
    if r.returncode != 2 or r.stdout + r.stderr != b"ringzoom: unknown option --bogus (see --help)\r\n":
        fail(f"cmd /c ringzoom --bogus: status {r.returncode}, {r.stdout + r.stderr!r}")
    print("windows: at a cmd prompt, ringzoom is waited for, prints before the prompt and sets %ERRORLEVEL%")


def check_started_from_explorer(exe_dir, env):
    """Started as Explorer starts it (no console, no standard handles): the
    window, and after a key a normal end, status 0, though there was nowhere
    to print the credits."""
    starter = os.path.join(exe_dir, "test-programs", "start_detached.exe")

    def detached(args, key, what, status):
        """ringzoom.exe ARGS as from Explorer; KEY to its window (or box); then STATUS."""
        proc = subprocess.Popen(["wine", starter, os.path.join(exe_dir, "ringzoom.exe"), *args], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
        press(find_window(env), key, env)
        try:
            out, _ = proc.communicate(timeout=EXIT_SECONDS)
        except subprocess.TimeoutExpired:
            proc.kill()
            fail(f"{what}: still running after {key}")
        if out != f"status {status}\r\n".encode():
            fail(f"{what}: {out!r}, not status {status}")

    detached([], "space", "started as from Explorer (no console, no handles)", 0)
    # A mistake with nowhere to print it: in a message box, then status 2.
    detached(["--bogus"], "Return", "--bogus started as from Explorer, its box closed", 2)


def check_program_kinds(exe_dir):
    """The programs to hand out, each without its debugging information,
    ringzoom.exe and ringzoom.scr GUI programs (a double-click opens no
    console) and ringzoom.com a console one."""
    for name, subsystem in (("ringzoom.exe", "Windows GUI"), ("ringzoom.scr", "Windows GUI"),
                            ("ringzoom.com", "Windows CUI")):
        path = os.path.join(exe_dir, name)
        headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-h", "-p", path], check=True, capture_output=True,
                                 text=True).stdout
        if ".debug_" in headers:
            fail(f"{name} carries its debugging information")
        if f"({subsystem})" not in headers:
            fail(f"{name} is not a {subsystem} program")


WINDOWS_OWN_DLLS = {"gdi32.dll", "kernel32.dll", "msvcrt.dll", "user32.dll", "winmm.dll"}


def check_resources(program, version):
    """The icon (an icon group and its images) and the version Explorer
    shows, compiled into the program; and nothing to install with it: it
    needs Windows' own DLLs only."""
    name = os.path.basename(program)
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", program], check=True, capture_output=True,
                          text=True).stdout
    table = dump[dump.find("The .rsrc Resource Directory section"):]
    types = {int(t, 16) for t in re.findall(r"^0[0-9a-f]{2} {3}Entry: ID: (0x[0-9a-f]+)", table, re.M)}
    wanted = {3: "icon images", 14: "icon group", 16: "version"}
    missing = [what for kind, what in wanted.items() if kind not in types]
    if missing:
        fail(f"{name} has no {', '.join(missing)} resource (types {sorted(types)})")
    with open(program, "rb") as f:
        body = f.read()
    if version.encode("utf-16-le") not in body or name.encode("utf-16-le") not in body:
        fail(f"{name}'s version resource does not say {version} and {name}")
    dlls = {d.lower() for d in re.findall(r"DLL Name: (\S+)", dump)}
    if not dlls <= WINDOWS_OWN_DLLS:
        fail(f"{name} needs DLLs that are not Windows' own: {sorted(dlls - WINDOWS_OWN_DLLS)}")


def main():
    exe_dir, native_tool, capture_tool, version = sys.argv[1:5]
    exe = os.path.join(exe_dir, "ringzoom.exe")
    for program in ("ringzoom.exe", "ringzoom.scr"):
        check_resources(os.path.join(exe_dir, program), version)
    check_program_kinds(exe_dir)
    with own_prefix("ringzoom-wine-") as (work, env):
        with one_server(env):
            check_frame_hashes(exe_dir, native_tool, env)
            check_options(exe, env, version)
        with Xvfb(size="1920x1080x24") as xvfb:
            display_env = dict(env, DISPLAY=xvfb.display)
            palette = set(palette_rgb())
            with one_server(display_env):  # its desktop on this display
                check_window(exe, display_env, palette)
                check_scale_one(exe, display_env, capture_tool, work)
                check_started_from_explorer(exe_dir, display_env)
                check_started_from_a_prompt(exe_dir, display_env)
    print("windows end to end: ok")


if __name__ == "__main__":
    main()
