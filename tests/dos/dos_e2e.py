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

Cases: demo, hashes, no-memory, small-heap, ctrl-c, platform, exception,
machines, clock, left-behind.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from demo_facts import CREDITS, fail, palette_levels  # noqa: E402
from frames import FRAME_AGREEMENT, FRAME_BYTES, captured_frames  # noqa: E402
from xvfb import Xvfb  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from png_tools import read_indexed_png, read_rgb_png  # noqa: E402

CREDITS_DOS = CREDITS.replace("\n", "\r\n").encode()


# --------------------------------------------------------------- DOSBox
BATCH = r"""@echo off
{before}{program} > C:\OUT.TXT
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
{after}{pauses}"""


class Dosbox:
    """One DOSBox run of one program. `pauses` PAUSE commands follow the
    program in the batch, so a test can look at the screen after it ended."""

    def __init__(self, display, dos_dir, program, settings=(), pauses=0, before=(), after=(), programs=()):
        self.folder = tempfile.TemporaryDirectory(prefix="ringzoom-dosbox-")
        root = self.folder.name
        self.drive = os.path.join(root, "c")
        self.captures = os.path.join(root, "captures")
        home = os.path.join(root, "home")
        for path in (self.drive, self.captures, home):
            os.mkdir(path)
        for name in (program.split()[0], *programs):
            file_name = name if "." in name else name + ".EXE"
            with open(os.path.join(dos_dir, file_name), "rb") as source:
                open(os.path.join(self.drive, file_name), "wb").write(source.read())
        batch = BATCH.format(program=program, pauses="pause\r\n" * pauses,
                             before="".join(line + "\n" for line in before),
                             after="".join(line + "\n" for line in after)).replace("\n", "\r\n")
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
            if new and complete_png(os.path.join(self.captures, new[0])):
                path = os.path.join(self.captures, new[0])
                try:
                    return read_indexed_png(path)
                except ValueError:
                    return self._rgb_capture(path)
            time.sleep(0.1)
        if must:
            self.kill()
            fail("DOSBox wrote no screen capture")
        return None

    @staticmethod
    def _rgb_capture(path):
        """A capture in RGB (machine=vgaonly writes mode 13h as 640x400,
        each pixel twice across and down): (320, 200, None, colours of the
        pixels), or not mode 13h at all."""
        width, height, pixels = read_rgb_png(path)
        if (width, height) != (640, 400):
            return (width, height, None, [])
        return (320, 200, None, [pixels[2 * y * 640 + 2 * x] for y in range(200) for x in range(320)])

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
            if os.environ.get("DOS_E2E_DEBUG"):  # DOS_E2E_DEBUG=FILE.png: the screen at that moment
                subprocess.run(["import", "-window", self.window, os.environ["DOS_E2E_DEBUG"]], env=self.env)
                print(os.listdir(self.drive), self.file("RC.TXT"), self.file("OUT.TXT"))
            self.kill()
            fail(f"DOSBox still running {timeout} s after {what}")
        return self.file("OUT.TXT"), (self.file("RC.TXT") or b"").strip().decode()

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


PNG_END = b"\0\0\0\0IEND\xaeB`\x82"  # the last chunk of every PNG, always the same 12 bytes


def complete_png(path):
    """True once DOSBox has written the whole capture (its IEND chunk is
    there): it writes the file a piece at a time, however long that takes."""
    try:
        with open(path, "rb") as f:
            f.seek(-len(PNG_END), os.SEEK_END)
            return f.read() == PNG_END
    except OSError:
        return False


def wait_for_text_mode(box, what, timeout=20):
    """Captures until the screen is no longer mode 13h."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        shot = box.capture(timeout=5, must=False)
        if shot and shot[:2] != (320, 200):
            return shot
    box.kill()
    fail(f"still in mode 13h {what}")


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


# ---------------------------------------------------------------- cases
def native_frame_index(pixels, capture_tool, frames=4000):
    """The native frame (1-based) whose shown image equals pixels, or 0.
    `pixels` are palette indices, or colours, from an RGB capture (DOSBox's
    vgaonly machine writes its own widening of the DAC's levels, and a few
    pixels blended with their neighbours): then a frame matches where each
    DAC colour of it is shown as one colour at FRAME_AGREEMENT of the
    pixels (the right frame: 99.6 %; its neighbours: under 60 %)."""
    by_colour = not isinstance(pixels, (bytes, bytearray))
    if by_colour:
        numbers = {c: n for n, c in enumerate(dict.fromkeys(palette_levels()))}
        dac = bytes(numbers[c] for c in palette_levels())  # index -> its DAC colour's number
    for k, frame in enumerate(captured_frames(capture_tool, frames), 1):
        if not by_colour:
            if frame == pixels:
                return k
            continue
        colours = frame.translate(dac)
        if colouring_agrees(colours, pixels, range(0, FRAME_BYTES, 61), FRAME_AGREEMENT) and \
                colouring_agrees(colours, pixels, range(FRAME_BYTES), FRAME_AGREEMENT):
            return k
    return 0


def colouring_agrees(colours, shown, positions, least):
    """Whether, at `positions`, at least that share of the pixels show the
    colour most pixels of their DAC colour show."""
    groups = {}
    for i in positions:
        counts = groups.setdefault(colours[i], {})
        counts[shown[i]] = counts.get(shown[i], 0) + 1
    agreeing = sum(max(counts.values()) for counts in groups.values())
    return agreeing >= least * len(positions)


def case_demo(env, dos_dir, tools):
    """The demo with DOSBox's defaults: exact frames with the exact palette,
    text mode and the credits (CR LF) after a key, status 0, and the key
    left in the keyboard buffer for DOS (it satisfies the first PAUSE)."""
    box = Dosbox(env, dos_dir, "RINGZOOM", pauses=2)
    levels = palette_levels()
    first = wait_for_mode_13h(box)
    k1 = native_frame_index(first[3], tools["capture"])
    second, k2 = first, k1
    deadline = time.time() + 30
    while k1 and k2 and k2 <= k1 and time.time() < deadline:  # until it has moved on
        second = box.capture()
        k2 = native_frame_index(second[3], tools["capture"])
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
    wait_for_text_mode(box, "after the demo ended")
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
    as a key; with and without XMS. With XMS the program takes what it
    needs (2 MB), not all of it: MEM, run by the interpreter while the
    program runs, finds most of DOSBox's 15 MB free."""
    expected = (b"fpu control word 027F\r\nprogram and heap above 1 MB\r\ncls cleared the screen\r\n"
                b"no key before\r\nkey after INT 1Bh\r\n")
    for settings, what in (((), "with XMS"), ((("dos", "xms=false"), ("dos", "ems=false")), "without XMS")):
        box = Dosbox(env, dos_dir, "RZFACTS", settings=settings)
        box.expect_end(30, f"RZFACTS {what}", expected, "0")
        if what == "with XMS":
            report = (box.file("MEM.TXT") or b"").decode(errors="replace")
            free = re.search(r"(\d+)\s*Kb free extended memory", report)
            if not free or int(free.group(1)) < 10000:
                fail(f"with the program running, MEM says: {report!r}")
    # Extended memory taken by someone else (an EMS manager, here DOSBox's):
    # the refusal says what to do about it.
    box = Dosbox(env, dos_dir, "RINGZOOM", settings=[("dos", "xms=false"), ("dos", "ems=true")])
    out, rc = box.wait_exit(30, "RINGZOOM without extended memory")
    if rc != "255" or b"load HIMEM.SYS" not in (out or b""):
        fail(f"without extended memory: ERRORLEVEL {rc}, {out!r}")
    print("dos platform: control word 027F, extended memory with and without XMS (XMS left for others), "
          "cls, INT 1Bh as a key, the refusal without extended memory")


def case_machines(env, dos_dir, tools):
    """DOSBox's machines: the VGA ones show the native frames; on the others
    (no VGA: Hercules, CGA, EGA, Tandy) it says so at once, ERRORLEVEL 255,
    and never hangs."""
    for machine in ("vgaonly", "svga_et4000"):
        box = Dosbox(env, dos_dir, "RINGZOOM", settings=[("dosbox", f"machine={machine}")])
        shot = wait_for_mode_13h(box)
        k = native_frame_index(shot[3], tools["capture"])
        if not k:
            box.kill()
            fail(f"machine={machine}: the screen is not a native frame")
        box.key("space")
        box.expect_end(15, f"a key on machine={machine}", CREDITS_DOS, "0")
    for machine in ("hercules", "cga", "ega", "tandy"):
        started = time.time()
        box = Dosbox(env, dos_dir, "RINGZOOM", settings=[("dosbox", f"machine={machine}")])
        box.expect_end(10, f"RINGZOOM on machine={machine}",
                       b"RINGZOOM needs a VGA (mode 13h and its colour table).\r\n", "255")
        if time.time() - started > 8:
            fail(f"machine={machine}: {time.time() - started:.1f} s to refuse")
    print("dos machines: native frames on vgaonly and svga_et4000; hercules, cga, ega and tandy refused at once")


def case_clock(env, dos_dir, tools):
    """On a slow PC (cycles=fixed 3000, a frame in over a second), the
    timer's and the keyboard's interrupts are served while frames are
    computed: DOS's clock gains the wall time over the run, within 2 %, and
    a key pressed after six Shift taps ends the demo within one frame."""
    box = Dosbox(env, dos_dir, "RINGZOOM", settings=[("cpu", "cycles=fixed 3000")],
                 before=[r"RZTICKS > C:\T1.TXT"], after=[r"RZTICKS > C:\T2.TXT"], programs=["RZTICKS"])
    if box.wait_for_file("T1.TXT", 30) is None:
        box.kill()
        fail("RZTICKS did not run before the demo")
    first_seen = time.time()
    wait_for_mode_13h(box, timeout=60)
    time.sleep(12)
    for _ in range(6):
        box.key("shift")
        time.sleep(0.3)
    box.key("Escape")
    pressed = time.time()
    if box.wait_for_file("RC.TXT", 30) is None:
        box.kill()
        fail("the key after the Shift taps did not end the demo within 30 s")
    latency = time.time() - pressed
    if box.wait_for_file("T2.TXT", 30) is None:
        box.kill()
        fail("RZTICKS did not run after the demo")
    last_seen = time.time()
    box.wait_exit(30, "the end of the batch")
    ticks = int(box.file("T2.TXT")) - int(box.file("T1.TXT"))
    wall = last_seen - first_seen
    clock = ticks / (1193182 / 65536)
    if abs(clock - wall) > wall * 0.02:
        fail(f"DOS's clock gained {clock:.1f} s over {wall:.1f} s of the demo")
    if latency > 4.0:
        fail(f"the key ended the demo {latency:.1f} s after it was pressed (a frame takes about 1.7 s)")
    print(f"dos clock: {clock:.1f} s of BIOS ticks over {wall:.1f} s; a key after six Shift taps ended it "
          f"in {latency:.1f} s")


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


def case_left_behind(env, dos_dir, tools):
    """What a real PC can do and DOSBox does not, done by RZPROBE: a
    spurious IRQ 7 and IRQ 15 are ignored, an NMI is reflected to the
    real-mode INT 2 handler, ESP's upper half is clear in real mode. And
    whatever way it ends (its own return, DOS ending it inside a trip to
    real mode, A20 switched off through XMS on the way) the machine is left
    as it was found: RZSTATE.COM reports the FPU control word, INT 1Bh, the
    XMS driver's free memory and its A20 state the same before and after."""
    said = ("int 0Fh with IRQ 7 not in service: ignored\r\n"
            "int 77h with IRQ 15 not in service: ignored\r\n"
            "NMI reflected to the real-mode INT 2 handler\r\n"
            "upper half of ESP in real mode: 0000 reflected, 0000 called\r\n")
    for words, more, status in (("", "", "0"),
                                ("A20", "A20 switched off through XMS and on again\r\n", "0"),
                                ("EXIT", "ending through DOS inside a trip to real mode\r\n", "other")):
        box = Dosbox(env, dos_dir, f"RZPROBE {words}".strip(), before=[r"RZSTATE > C:\BEFORE.TXT"],
                     after=[r"RZSTATE > C:\AFTER.TXT"], programs=("RZSTATE.COM",))
        out, rc = box.wait_exit(60, f"RZPROBE {words}")
        before, after = box.file("BEFORE.TXT"), box.file("AFTER.TXT")
        if out != (said + more).encode() or rc != status:
            fail(f"RZPROBE {words}: ERRORLEVEL {rc}, OUT.TXT {out!r}")
        if not before or b"fpu control word 037F" not in before or b"xms a20" not in before:
            fail(f"RZSTATE before RZPROBE {words}: {before!r}")
        if after != before:
            fail(f"RZPROBE {words} left the machine otherwise than it found it: before {before!r}, after {after!r}")
    # Without XMS, extended memory a VDISK-style RAM disk marked as its own
    # (RZVDISK.COM: 1 MB to 2 MB) is left to it.
    box = Dosbox(env, dos_dir, "RZPROBE BASE", settings=[("dos", "xms=false"), ("dos", "ems=false")],
                 before=["RZVDISK"], programs=("RZVDISK.COM",))
    out, rc = box.wait_exit(60, "RZPROBE BASE after RZVDISK")
    base = re.search(rb"program at ([0-9A-F]{8})h", out or b"")
    if rc != "0" or not base or int(base.group(1), 16) < 0x200000:
        fail(f"without XMS, with a VDISK up to 2 MB: ERRORLEVEL {rc}, {out!r}")
    print("dos left behind: spurious IRQs ignored, NMI reflected, ESP clear in real mode; the FPU, INT 1Bh, "
          "XMS and A20 as found after a return, an A20 switched off through XMS and an end inside a trip; "
          f"without XMS the program above a VDISK's memory (at {base.group(1).decode()}h)")


def case_exception(env, dos_dir, tools):
    """A divide error in mode 13h: text mode, one line naming it, 255."""
    box = Dosbox(env, dos_dir, "RZDIV0", pauses=1)
    if box.wait_for_file("RC.TXT", 30) is None:
        box.kill()
        fail("RZDIV0 did not end")
    wait_for_text_mode(box, "after the exception")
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
    "machines": case_machines,
    "clock": case_clock,
    "left-behind": case_left_behind,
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
