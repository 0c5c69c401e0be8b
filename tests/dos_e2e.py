#!/usr/bin/env python3
"""End to end: the DOS program in Debian's DOSBox under Xvfb.

  dos_e2e.py DOS_DIR CAPTURE_TOOL FRAME_HASH_TOOL [CASE ...]

DOS_DIR holds RINGZOOM.EXE and the test programs (RZHASH, RZNOMEM, RZSMALL,
RZDIV0, RZFACTS). Each case runs DOSBox with its default settings (but for the
frame-hash case, which asks for cycles=max to be quick) from a folder of its
own, mounted as C:, with HOME in a temporary folder so no ~/.dosbox is
written. A batch file runs the program with standard output in C:\\OUT.TXT
and writes its ERRORLEVEL to C:\\RC.TXT. Ctrl+F5 makes DOSBox write the
emulated screen as an indexed PNG (each 6-bit DAC level v stored as
(v << 2) | (v >> 4)).

Cases: demo, hashes, no-memory, small-heap, ctrl-c, platform, exception.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

from demo_facts import CREDITS, fail, palette_levels
from xvfb import Xvfb

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from png_tools import read_indexed_png  # noqa: E402

CREDITS_DOS = CREDITS.replace("\n", "\r\n").encode()
FRAME_BYTES = 64000


# --------------------------------------------------------------- DOSBox
BATCH = r"""@echo off
{program} > C:\OUT.TXT
if errorlevel 255 goto e255
if errorlevel 1 goto other
echo 0 > C:\RC.TXT
goto done
:e255
echo 255 > C:\RC.TXT
goto done
:other
echo other > C:\RC.TXT
:done
{pauses}"""


class Dosbox:
    """One DOSBox run of one program. `pauses` PAUSE commands follow the
    program in the batch, so a test can look at the screen after it ended."""

    def __init__(self, display, dos_dir, program, settings=(), pauses=0):
        self.folder = tempfile.TemporaryDirectory(prefix="ringzoom-dosbox-")
        root = self.folder.name
        self.drive = os.path.join(root, "c")
        self.captures = os.path.join(root, "captures")
        home = os.path.join(root, "home")
        for path in (self.drive, self.captures, home):
            os.mkdir(path)
        exe = program.split()[0] + ".EXE"
        with open(os.path.join(dos_dir, exe), "rb") as source:
            open(os.path.join(self.drive, exe), "wb").write(source.read())
        batch = BATCH.format(program=program, pauses="pause\r\n" * pauses).replace("\n", "\r\n")
        open(os.path.join(self.drive, "GO.BAT"), "w", newline="").write(batch)
        sections = {"dosbox": [f"captures={self.captures}"], "mixer": ["nosound=true"]}
        for section, line in settings:
            sections.setdefault(section, []).append(line)
        conf = "".join(f"[{name}]\n" + "".join(line + "\n" for line in lines) for name, lines in sections.items())
        conf += f"[autoexec]\nmount c {self.drive}\nc:\ncall GO.BAT\nexit\n"
        self.conf = os.path.join(root, "dosbox.conf")
        open(self.conf, "w").write(conf)
        self.env = dict(os.environ, DISPLAY=display, HOME=home, SDL_AUDIODRIVER="dummy")
        self.log = open(os.path.join(root, "dosbox.log"), "w+")
        self.proc = subprocess.Popen(["dosbox", "-conf", self.conf, "-noconsole"], env=self.env,
                                     stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                     cwd=root)
        self.window = self._find_window()

    def _find_window(self):
        deadline = time.time() + 20
        while time.time() < deadline:
            found = subprocess.run(["xdotool", "search", "--pid", str(self.proc.pid), "--class", "dosbox"],
                                   env=self.env, capture_output=True, text=True).stdout.split()
            if found:
                window = found[-1]
                subprocess.run(["xdotool", "windowfocus", window], env=self.env, capture_output=True)
                return window
            if self.proc.poll() is not None:
                return None
            time.sleep(0.1)
        self.kill()
        fail("no DOSBox window")

    def key(self, keys):
        if self.window is None:
            fail(f"DOSBox had no window for the key {keys}")
        # XTEST keys to the focused window (DOSBox drops keys sent to it
        # while it thinks another window has the focus).
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=self.env, capture_output=True)
        subprocess.run(["xdotool", "key", keys], env=self.env, capture_output=True)

    def capture(self, timeout=10, must=True):
        """A screen capture (Ctrl+F5), read as an indexed PNG; None if none
        came within the timeout and not `must`."""
        before = set(os.listdir(self.captures))
        self.key("ctrl+F5")
        deadline = time.time() + timeout
        while time.time() < deadline:
            new = sorted(set(os.listdir(self.captures)) - before)
            if new:
                path = os.path.join(self.captures, new[0])
                time.sleep(0.3)  # let DOSBox finish writing it
                return read_indexed_png(path)
            time.sleep(0.1)
        if must:
            self.kill()
            fail("DOSBox wrote no screen capture")
        return None

    def file(self, name):
        path = os.path.join(self.drive, name)
        return open(path, "rb").read() if os.path.exists(path) else None

    def wait_for_file(self, name, timeout):
        deadline = time.time() + timeout
        while time.time() < deadline and self.file(name) is None:
            time.sleep(0.1)
        return self.file(name)

    def expect_end(self, timeout, what, out_expected, rc_expected):
        """Waits for DOSBox to end; OUT.TXT and ERRORLEVEL must be these."""
        out, rc = self.wait_exit(timeout, what)
        if out != out_expected:
            fail(f"OUT.TXT after {what}: {out!r}")
        if rc != rc_expected:
            fail(f"ERRORLEVEL {rc} after {what}")

    def wait_exit(self, timeout, what):
        try:
            self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            if os.environ.get("DOS_E2E_DEBUG"):
                subprocess.run(["import", "-window", self.window, "/tmp/dos_e2e_debug.png"], env=self.env)
                print(os.listdir(self.drive), self.file("RC.TXT"), self.file("OUT.TXT"))
            self.kill()
            fail(f"DOSBox still running {timeout} s after {what}")
        return self.file("OUT.TXT"), (self.file("RC.TXT") or b"").strip().decode()

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def wait_for_mode_13h(box, timeout=20):
    """Captures until one is the 320x200 graphics screen."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        shot = box.capture(timeout=2, must=False)  # DOSBox ignores keys while it starts
        if shot and shot[:2] == (320, 200):
            return shot
        time.sleep(0.5)
    box.kill()
    fail("the screen never showed mode 13h")


def expect_text_mode(shot, what):
    if shot[:2] == (320, 200):
        fail(f"still in mode 13h {what}")


# ---------------------------------------------------------------- cases
def native_frame_index(pixels, capture_tool, frames=4000):
    """The native frame (1-based) whose shown image equals pixels, or 0."""
    proc = subprocess.Popen([capture_tool, "-o", "-", "-f", "raw", "-n", str(frames)], stdout=subprocess.PIPE)
    found = 0
    for k in range(1, frames + 1):
        frame = proc.stdout.read(FRAME_BYTES)
        if len(frame) < FRAME_BYTES:
            break
        if frame == pixels:
            found = k
            break
    proc.kill()
    proc.wait()
    return found


def case_demo(env, dos_dir, tools):
    """The demo with DOSBox's defaults: exact frames with the exact palette,
    text mode and the credits (CR LF) after a key, status 0, and the key
    left in the keyboard buffer for DOS (it satisfies the first PAUSE)."""
    box = Dosbox(env, dos_dir, "RINGZOOM", pauses=2)
    levels = palette_levels()
    first = wait_for_mode_13h(box)
    time.sleep(1.0)
    second = box.capture()
    for shot in (first, second):
        width, height, palette, pixels = shot
        if (width, height) != (320, 200):
            box.kill()
            fail(f"a capture of {width}x{height} while the demo ran")
        dac = [tuple(c >> 2 for c in entry) for entry in palette[:256]]
        if dac != levels:
            wrong = next(i for i in range(256) if dac[i:i + 1] != levels[i:i + 1])
            box.kill()
            fail(f"DAC entry {wrong} is {dac[wrong:wrong + 1]}, expected {levels[wrong]}")
    k1 = native_frame_index(first[3], tools["capture"])
    k2 = native_frame_index(second[3], tools["capture"])
    if not k1 or not k2:
        box.kill()
        fail(f"a DOSBox screen is not a native frame of the first 4000 (found {k1}, {k2})")
    if k2 <= k1:
        box.kill()
        fail(f"the demo did not move on: frame {k1}, then {k2}")
    box.key("space")
    if box.wait_for_file("RC.TXT", 15) is None:
        box.kill()
        fail("the demo did not end on a key")
    time.sleep(1.0)
    shot = box.capture()
    expect_text_mode(shot, "after the demo ended")
    box.key("space")  # for the second PAUSE; the first took the demo's key
    box.expect_end(15, "a key and the last PAUSE (was the demo's key not left for DOS?)", CREDITS_DOS, "0")
    print(f"dos demo: frames {k1} and {k2} exact with the DAC, credits and status 0 after a key")


def case_hashes(env, dos_dir, tools):
    """RZHASH prints the hashes of every stage of frames 1-300 and of two
    late windows; they must be the native build's."""
    expected = subprocess.run([tools["hashes"], "--dos-plan"], check=True, capture_output=True).stdout
    box = Dosbox(env, dos_dir, "RZHASH", settings=[("cpu", "cycles=max")])
    out, rc = box.wait_exit(240, "the start of RZHASH")
    if rc != "0" or out is None:
        fail(f"RZHASH ended with ERRORLEVEL {rc!r}")
    got = out.replace(b"\r\n", b"\n")
    if got != expected:
        got_lines, expected_lines = got.splitlines(), expected.splitlines()
        for i, (g, e) in enumerate(zip(got_lines, expected_lines)):
            if g != e:
                fail(f"frame hashes differ at line {i + 1}: DOS {g!r}, native {e!r}")
        fail(f"{len(got_lines)} lines of hashes from DOS, {len(expected_lines)} native")
    if b"\n" in out.replace(b"\r\n", b""):
        fail("a bare line feed in DOS output")
    print(f"dos hashes: {len(expected.splitlines())} frames equal to the native build's, all three stages")


def case_no_memory(env, dos_dir, tools):
    """A heap with room for two frames only: the sprite message, 255."""
    box = Dosbox(env, dos_dir, "RZNOMEM")
    box.expect_end(30, "RZNOMEM", b"\r\nError al asignar mem, sprite", "255")
    print("dos no memory: the sprite message and ERRORLEVEL 255")


def case_ctrl_c(env, dos_dir, tools):
    """Ctrl-C ends the demo like a key: text mode, credits, status 0."""
    box = Dosbox(env, dos_dir, "RINGZOOM", pauses=1)
    wait_for_mode_13h(box)
    box.key("ctrl+c")
    if box.wait_for_file("RC.TXT", 15) is None:
        box.kill()
        fail("Ctrl-C did not end the demo")
    box.expect_end(15, "Ctrl-C", CREDITS_DOS, "0")
    print("dos ctrl-c: ended like a key, credits and status 0")


def case_platform(env, dos_dir, tools):
    """RZFACTS: the FPU control word at entry, the program in extended
    memory, "cls" by the command interpreter, and Ctrl-Break's INT 1Bh read
    as a key; with and without XMS."""
    expected = (b"fpu control word 027F\r\nprogram and heap above 1 MB\r\ncls cleared the screen\r\n"
                b"no key before\r\nkey after INT 1Bh\r\n")
    for settings, what in (((), "with XMS"), ((("dos", "xms=false"), ("dos", "ems=false")), "without XMS")):
        box = Dosbox(env, dos_dir, "RZFACTS", settings=settings)
        box.expect_end(30, f"RZFACTS {what}", expected, "0")
    print("dos platform: control word 027F, extended memory with and without XMS, cls, INT 1Bh as a key")


def case_small_heap(env, dos_dir, tools):
    """A heap with room for the four blocks but not the ring tables: the
    ring field takes the direct formula, and the frames stay exact."""
    box = Dosbox(env, dos_dir, "RZSMALL")
    shot = wait_for_mode_13h(box, timeout=40)
    k = native_frame_index(shot[3], tools["capture"], frames=500)
    if not k:
        box.kill()
        fail("with the ring tables out of reach, the screen is not a native frame")
    box.key("space")
    box.expect_end(60, "a key to RZSMALL", CREDITS_DOS, "0")
    print(f"dos small heap: frame {k} exact with the direct ring formula")


def case_exception(env, dos_dir, tools):
    """A divide error in mode 13h: text mode, one line naming it, 255."""
    box = Dosbox(env, dos_dir, "RZDIV0", pauses=1)
    if box.wait_for_file("RC.TXT", 30) is None:
        box.kill()
        fail("RZDIV0 did not end")
    time.sleep(1.0)
    expect_text_mode(box.capture(), "after the exception")
    box.key("space")
    out, rc = box.wait_exit(15, "the key for PAUSE")
    line = re.fullmatch(rb"RINGZOOM: CPU exception 00h \(divide error\) at ([0-9A-F]{8})h, "
                        rb"program offset ([0-9A-F]{8})h\r\n", out or b"")
    if not line:
        fail(f"the exception message was {out!r}")
    if int(line.group(1), 16) < 0x100000:
        fail("the faulting address is not in extended memory")
    if rc != "255":
        fail(f"ERRORLEVEL {rc} after the exception")
    print("dos exception: one line, text mode, ERRORLEVEL 255")


CASES = {
    "demo": case_demo,
    "hashes": case_hashes,
    "no-memory": case_no_memory,
    "ctrl-c": case_ctrl_c,
    "platform": case_platform,
    "small-heap": case_small_heap,
    "exception": case_exception,
}


def main():
    dos_dir, capture_tool, hash_tool = sys.argv[1:4]
    names = sys.argv[4:] or list(CASES)
    tools = {"capture": capture_tool, "hashes": hash_tool}
    with Xvfb(size="1024x768x24", noreset=True) as x:
        for name in names:
            CASES[name](x.display, dos_dir, tools)


if __name__ == "__main__":
    main()
