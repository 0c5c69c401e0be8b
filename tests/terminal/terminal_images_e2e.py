#!/usr/bin/env python3
"""End to end: ringzoom --terminal showing real images.

- Kitty's protocol over a pty whose other side plays the terminal: it answers
  the start-up query as kitty does, so the images are chosen by themselves;
  each image, decoded (base64, a paletted PNG), is exactly one of the demo's frames in
  the palette's colours; and the pacing: the other side "draws" slowly and
  answers each status request late, and the demo sends no more images than
  it has answers for (plus the one in flight), so the output stays bounded;
  a side that never answers gets about one image a second. A key ends it:
  status 0, the images deleted before the main screen comes back, the
  credits after.
- Kitty itself under Xvfb, where it starts: the picture in the palette's
  colours over a 4:3 box, moving; a key ends it.
- Sixel in Debian's xterm under Xvfb (-ti vt340, 256 colour registers): a
  screenshot of the xterm window holds the frame's pixels exactly, at the
  scale used (each pixel the nearest source pixel's colour, as Sixel's
  percentages carry it); with the VT340's 16 registers, only the 16 palette
  colours held.

usage: terminal_images_e2e.py RINGZOOM RINGZOOM_CAPTURE
"""
import base64
import fcntl
import os
import pty
import re
import resource
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from demo_facts import CREDITS, fail, palette_rgb  # noqa: E402
from frames import agrees, captured_frames  # noqa: E402
from screens import find_window, screenshot  # noqa: E402
from unprivileged import user_prefix  # noqa: E402
from waiting import changes, settled  # noqa: E402
from xvfb import Xvfb  # noqa: E402

FRAMES = 900  # frames captured to find a shown one among
KITTY_IMAGE = re.compile(rb"\033_G([^;]*);([A-Za-z0-9+/=]*)\033\\")


def rgb_bytes(frame, palette):
    table = [bytes(c) for c in palette]
    return b"".join(table[i] for i in frame)


class FakeTerminal:
    """ringzoom on a pty; this side reads all it writes and answers as told."""

    def __init__(self, binary, args, kitty=True, answer_status=True, draw_s=0.0, attributes_after_s=0.0,
                 sixel=None, cells=(100, 31), pixels=(1000, 620), address_space=None, blocked_signals=()):
        self.master, slave = pty.openpty()
        # By default 100x31 cells of 10x20 pixels.
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", cells[1], cells[0], *pixels))
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "COLORTERM")}
        env.update(TERM="xterm-kitty", LC_ALL="C.UTF-8")
        # Its own session, the pty its controlling terminal (so Ctrl-C is SIGINT).
        def prepare():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            if address_space:
                resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
            if blocked_signals:  # as a launcher's mask would leave them
                signal.pthread_sigmask(signal.SIG_BLOCK, blocked_signals)

        self.proc = subprocess.Popen([binary, *args], stdin=slave, stdout=slave, stderr=slave, env=env,
                                     start_new_session=True, preexec_fn=prepare)
        os.close(slave)
        self.kitty, self.answer_status, self.draw_s = kitty, answer_status, draw_s
        self.sixel = sixel  # (registers, largest width, largest height) it says it has, or None
        self.attributes_after_s = attributes_after_s
        self.out = bytearray()  # grown in place: a large image is megabytes
        self.answered = 0
        self.seen = 0  # bytes of self.out looked at for requests

    def pump_until(self, condition, seconds=15):
        deadline = time.monotonic() + seconds
        while not condition() and time.monotonic() < deadline:
            self.pump(0.1)

    def pump_until_images(self, count=1, seconds=15):
        """Reads until `count` whole images have come, so that the program is
        in its frame loop (its keys and signals its own: a Ctrl-Z or Ctrl-C
        typed while it still starts is the kernel's), or for `seconds`."""
        deadline = time.monotonic() + seconds
        while len(images_in(self.out)) < count and time.monotonic() < deadline:
            self.pump(0.1)

    def pump(self, seconds):
        """Reads for `seconds`, answering each request once it is read (and,
        for the status, once the image before it is 'drawn')."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.master], [], [], 0.02)
            if ready:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    return
                if not chunk:
                    return
                self.out += chunk
            self.answer()

    def answer(self):
        while True:
            rest = self.out[self.seen:]
            requests = [(rest.find(q), q) for q in (b"\033[c", b"\033[5n", b"a=q,", b"\033[?1;1;0S", b"\033[?2;1;0S")
                        if rest.find(q) >= 0]
            if not requests:
                return
            at, request = min(requests)
            self.seen += at + len(request)
            if request == b"a=q,":
                if self.kitty:
                    os.write(self.master, b"\033_Gi=31;OK\033\\")
            elif request == b"\033[c":
                time.sleep(self.attributes_after_s)
                os.write(self.master, b"\033[?62;4;22c" if self.sixel else b"\033[?62;22c")
            elif request == b"\033[?1;1;0S":
                if self.sixel:
                    os.write(self.master, b"\033[?1;0;%dS" % self.sixel[0])
            elif request == b"\033[?2;1;0S":
                if self.sixel:
                    os.write(self.master, b"\033[?2;0;%d;%dS" % self.sixel[1:])
            elif self.answer_status:
                time.sleep(self.draw_s)
                os.write(self.master, b"\033[0n")
                self.answered += 1

    def stall_mid_image(self, seconds=15):
        """Reads nothing more until the program is stuck in the middle of an
        image: what waits in the pty has stopped growing, and is more than
        a status request."""
        waiting, since = -1, time.monotonic()
        deadline = since + seconds
        while time.monotonic() < deadline:
            now = struct.unpack("i", fcntl.ioctl(self.master, termios.FIONREAD, b"\0\0\0\0"))[0]
            if now != waiting:
                waiting, since = now, time.monotonic()
            elif now > 1000 and time.monotonic() - since > 0.5:
                return
            time.sleep(0.05)
        fail("the program never got stuck in the middle of an image")

    def end(self, key=b"q", signal_number=None):
        if signal_number:
            self.proc.send_signal(signal_number)
        else:
            os.write(self.master, key)
        deadline = time.monotonic() + 10
        while self.proc.poll() is None and time.monotonic() < deadline:
            self.pump(0.1)
        self.pump(0.3)
        if self.proc.poll() is None:
            self.proc.kill()
            fail("a key did not end the demo")
        self.modes = termios.tcgetattr(self.master)[3]
        os.close(self.master)
        return self.proc.returncode


def png_rgb(png):
    """A paletted 320x200 PNG (no filter) as RGB bytes; None if it is not one."""
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    at, palette, data = 8, None, b""
    while at + 12 <= len(png):
        size = int.from_bytes(png[at:at + 4], "big")
        kind, body = png[at + 4:at + 8], png[at + 8:at + 8 + size]
        if zlib.crc32(png[at + 4:at + 8 + size]) != int.from_bytes(png[at + 8 + size:at + 12 + size], "big"):
            return None
        if kind == b"IHDR" and body != struct.pack(">IIBBBBB", 320, 200, 8, 3, 0, 0, 0):
            return None
        palette = body if kind == b"PLTE" else palette
        data += body if kind == b"IDAT" else b""
        at += 12 + size
    rows = zlib.decompress(data)
    if palette is None or len(palette) != 768 or len(rows) != 321 * 200 or any(rows[y * 321] for y in range(200)):
        return None
    indices = b"".join(rows[y * 321 + 1:(y + 1) * 321] for y in range(200))
    rgb = bytearray(3 * len(indices))
    for channel in range(3):
        rgb[channel::3] = indices.translate(bytes(palette[3 * i + channel] for i in range(256)))
    return bytes(rgb)


def images_in(out):
    """The whole images in the stream, each as its decoded RGB bytes (a PNG
    that is not the frame's shape: None)."""
    images, payload = [], b""
    for match in KITTY_IMAGE.finditer(out):
        keys, data = match.group(1), match.group(2)
        if b"a=T" in keys:
            payload = b""
        payload += data
        if b"m=0" in keys:
            try:
                images.append(png_rgb(base64.b64decode(payload)))
            except (ValueError, zlib.error):  # base64 or deflate cut short
                images.append(None)
    return images


def check_kitty(binary, frames, palette):
    shown = {rgb_bytes(frame, palette): k for k, frame in enumerate(frames)}
    shown[rgb_bytes(bytes(64000), palette)] = -1  # mode 13h just set: all colour 0
    # Quick: the terminal answers at once. Slow: it takes 0.25 s an image.
    counts = {}
    for name, draw_s in (("quick", 0.0), ("slow", 0.25)):
        term = FakeTerminal(binary, ["--terminal"], draw_s=draw_s)
        term.pump(3.0)
        sent = term.out.count(b"\033[5n")
        if sent > term.answered + 1:
            fail(f"kitty, {name}: {sent} images sent for {term.answered} answers")
        images = images_in(term.out)
        if not images:
            fail(f"kitty, {name}: no image chosen or sent (got {term.out[:200]!r})")
        for image in images[:3] + images[-3:]:
            if image not in shown:
                fail(f"kitty, {name}: an image ({len(image)} bytes) is none of the first {FRAMES} frames")
        placed = re.findall(rb"a=T,f=100,i=1,p=1,q=2,C=1,c=(\d+),r=(\d+)", term.out)
        # 30 rows of 20 pixels above the last: 600 pixels high, so 800 wide: 80 columns of 10.
        if set(placed) != {(b"80", b"30")}:
            fail(f"kitty, {name}: placed over {set(placed)} cells, not the 4:3 box of 80x30 cells of 10x20")
        if b"\033[1;11H\033_Ga=T" not in term.out:
            fail(f"kitty, {name}: the image not placed at row 1, column 11 (centred)")
        status = term.end()
        leaving = term.out.rfind(b"\033[?1049l")
        if status != 0 or term.out.rfind(b"\033_Ga=d,d=A", 0, leaving) < 0:
            fail(f"kitty, {name}: status {status}, the images not deleted before the main screen")
        if CREDITS.replace("\n", "\r\n").encode() not in term.out[leaving:]:
            fail(f"kitty, {name}: no credits after the main screen came back")
        counts[name] = len(images)
    # 3 s at 70 Hz would be 210 images; the slow side takes about 12.
    if counts["slow"] > 16 or counts["slow"] >= counts["quick"]:
        fail(f"kitty: {counts['slow']} images to the slow side, {counts['quick']} to the quick one")
    # A side that never answers the status: about one image a second.
    term = FakeTerminal(binary, ["--terminal=kitty"], kitty=False, answer_status=False)
    term.pump(3.0)
    sent = term.out.count(b"\033[5n")
    if not 1 <= sent <= 4:
        fail(f"kitty, no answers: {sent} images in 3 s")
    term.end()
    check_exits(binary)
    check_huge_terminal(binary)
    check_suspend(binary)
    check_late_answer(binary)
    print(f"kitty: exact frames; {counts['quick']} images to a quick side, {counts['slow']} to a slow one in 3 s")


def image_ending_fault(before):
    """What is wrong with how the stream before the terminal is put back
    leaves its last image (kitty's APC, or a Sixel DCS): "" when it ends
    outside one (an image cut off mid-way ended by an ST), else the fault:
    still inside one, or an ST that ends nothing (kitty logs it as a
    stray)."""
    opened = max(before.rfind(b"\033_G"), before.rfind(b"\033P"))
    closed = before.rfind(b"\033\\")
    if opened > closed:
        return "an image cut off mid-way was not ended"
    if closed >= 0 and opened < before.rfind(b"\033\\", 0, closed):
        return "a lone ST after the last image"
    return ""


def check_exits(binary):
    """Each way out puts the terminal back: any image cut off is ended (ST),
    and no ST follows a whole one; the images deleted, the cursor shown, the
    main screen back, echo and line mode on."""
    for how, key, signal_number, status in (("a key", b"q", None, 0), ("Esc", b"\033", None, 0),
                                            ("an arrow", b"\033[A", None, 0), ("Ctrl-C", b"\003", None, 0),
                                            ("Ctrl-C with an image queued", b"\003", None, 0),
                                            ("SIGTERM", None, signal.SIGTERM, 0),
                                            ("SIGHUP", None, signal.SIGHUP, -signal.SIGHUP)):
        term = FakeTerminal(binary, ["--terminal"])
        term.pump_until_images()
        if "queued" in how:
            # The terminal reads nothing for a while: the next image fills
            # the kernel's queue, and Ctrl-C comes while it is there (the
            # kernel discards a queue on Ctrl-C unless told not to).
            time.sleep(0.5)
        got = term.end(key, signal_number)
        tail = term.out[term.out.rfind(b"\033[5n"):]
        if got != status:
            fail(f"kitty, ended by {how}: status {got}, not {status}")
        if not re.search(rb"\033_Ga=d,d=A,q=2\033\\.*\033\[\?25h.*\033\[\?1049l", tail, re.S):
            fail(f"kitty, ended by {how}: the terminal not put back: {tail[-120:]!r}")
        before = term.out[:term.out.rfind(b"\033_Ga=d,d=A,q=2\033\\")]
        if "queued" in how and any(image is None for image in images_in(before)):
            fail(f"kitty, ended by {how}: an image the terminal got was cut short (its queue discarded)")
        fault = image_ending_fault(before)
        if fault:
            fail(f"kitty, ended by {how}: {fault}: {tail[-160:]!r}")

        if not term.modes & termios.ECHO or not term.modes & termios.ICANON:
            fail(f"kitty, ended by {how}: echo or line mode left off")


SIXEL_SIZE = re.compile(rb'\033P0;1;0q"1;1;(\d+);(\d+)')


def check_sixel_limits(binary):
    """Sixel images are never larger than the terminal takes, nor than the
    shell's own cap where the terminal says it is enormous: an image comes
    at once, of a size that can be shown."""
    for pixels, largest, most in (((2000, 1600), (1000, 1000), (1000, 1000)),
                                  ((65535, 65535), (65535, 65535), (4096, 4096)),
                                  ((0, 0), (65535, 65535), (4096, 4096))):
        term = FakeTerminal(binary, ["--terminal"], kitty=False, sixel=(256, *largest), cells=(200, 80), pixels=pixels)
        # The first image whole (under the sanitizers, on a loaded machine, a
        # 4096x3072 one takes seconds to encode).
        term.pump_until(lambda: b"\033P0;1;0q" in term.out and
                        b"\033\\" in term.out[term.out.find(b"\033P0;1;0q"):], seconds=120)
        sizes = {(int(w), int(h)) for w, h in SIXEL_SIZE.findall(term.out)}
        what = f"a {pixels[0]}x{pixels[1]} pixel terminal taking Sixel images up to {largest[0]}x{largest[1]}"
        if not sizes:
            fail(f"{what}: no Sixel image in 120 s")
        if any(w > most[0] or h > most[1] for w, h in sizes):
            fail(f"{what}: images of {sorted(sizes)}, larger than {most[0]}x{most[1]}")
        if term.end() != 0:
            fail(f"{what}: a key did not end it with status 0")
    # An image cut off by a signal (the terminal stopped reading in the middle
    # of a large one) is ended before the terminal is put back. The demo is
    # started with SIGURG blocked: the signal that wakes a writer blocked in
    # an image's write must reach it all the same.
    term = FakeTerminal(binary, ["--terminal"], kitty=False, sixel=(256, 4096, 4096), cells=(200, 80),
                        pixels=(4000, 3200), blocked_signals=(signal.SIGURG,))
    term.pump_until(lambda: b"\033P0;1;0q" in term.out)
    term.stall_mid_image()
    if term.end(signal_number=signal.SIGTERM) != 0:
        fail("Sixel, SIGTERM in the middle of an image: not status 0")
    before = term.out[:term.out.rfind(b"\033[?1049l")]
    fault = image_ending_fault(before)
    if fault or before.rfind(b"\033P") < before.rfind(b"\033[5n"):
        fail(f"Sixel, SIGTERM in the middle of an image: {fault or 'no image was cut off'}: {before[-80:]!r}")


def check_huge_terminal(binary):
    """Cells in a terminal of 20000x20000 cells, within 3 GB of address
    space: the picture (no larger than 640x240 cells) is drawn, a key ends
    it with status 0 and the terminal put back, the credits after. (The
    sanitizers' shadow memory needs more room than that: there, no limit.)"""
    sanitized = "ASAN_OPTIONS" in os.environ or "TSAN_OPTIONS" in os.environ
    term = FakeTerminal(binary, ["--terminal=cells"], cells=(20000, 20000), pixels=(0, 0),
                        address_space=None if sanitized else 3 << 30)
    # More cells drawn (in any of their glyphs) than the largest picture has.
    blocks = [glyph.encode() for glyph in "\u2580\u2584\u2588"]
    term.pump_until(lambda: sum(term.out.count(b) for b in blocks) > 640 * 240 or term.proc.poll() is not None)
    if term.proc.poll() is not None:
        fail(f"cells in a 20000x20000 terminal: ended by itself, status {term.proc.returncode}: {term.out[-200:]!r}")
    moves = {int(c) for c in re.findall(rb"\033\[\d+;(\d+)H", term.out)}
    if max(moves) - min(moves) >= 640:
        fail(f"cells in a 20000x20000 terminal: drawn from column {min(moves)} to {max(moves)}")
    status = term.end()
    leaving = term.out.rfind(b"\033[?1049l")
    if status != 0 or leaving < 0 or CREDITS.replace("\n", "\r\n").encode() not in term.out[leaving:]:
        fail(f"cells in a 20000x20000 terminal: status {status}, the terminal not put back: {term.out[-200:]!r}")


def check_late_answer(binary):
    """A terminal that answers the start-up question only after the timeout
    (a slow link): cells, and the late answer is no key press."""
    term = FakeTerminal(binary, ["--terminal"], kitty=False, attributes_after_s=0.8)
    term.pump(2.5)
    if term.proc.poll() is not None:
        fail(f"a late answer to the device attributes ended the demo (status {term.proc.returncode})")
    if images_in(term.out) or not any(glyph.encode() in term.out for glyph in "\u2580\u2584\u2588"):
        fail("a late answer: not the cells")
    if term.end() != 0:
        fail("a late answer: a key did not end it with status 0")


def check_suspend(binary):
    """Ctrl-Z: the terminal is put back (image ended, deleted, main screen)
    before the process stops; here, alone in its session, the kernel does
    not stop it (an orphaned process group), so it takes the terminal again
    at once, and the images go on. (Stopping under a shell is tested with
    cells in tmux.)"""
    term = FakeTerminal(binary, ["--terminal"])
    term.pump_until_images()
    before = len(term.out)
    os.write(term.master, b"\032")
    marks = (-1, -1, -1)

    def put_back_and_taken_again():
        nonlocal marks
        after = term.out[before:]
        back = after.find(b"\033_Ga=d,d=A,q=2\033\\")
        main_screen = after.find(b"\033[?1049l", max(back, 0))
        again = after.find(b"\033[?1049h", max(main_screen, 0))
        marks = (back, main_screen, again)
        return min(marks) >= 0 and len(images_in(after[again:])) >= 2

    deadline = time.monotonic() + 10
    while not put_back_and_taken_again() and time.monotonic() < deadline:
        term.pump(0.2)
    if not put_back_and_taken_again():
        fail(f"kitty, Ctrl-Z: the terminal not put back and taken again, with images after ({marks})")
    if term.end() != 0:
        fail("kitty, after Ctrl-Z: a key did not end it with status 0")


def sixel_colour(c):
    """A colour as Sixel carries it: each channel in percent, and back."""
    return tuple(round(round(v * 100 / 255) * 255 / 100) for v in c)


def lit_box(shot):
    """(left, top, width, height) of what is not black in the shot, or None."""
    w, h, rgb = shot
    black = b"\0\0\0"

    def dark(x, y):
        return rgb[(y * w + x) * 3:(y * w + x) * 3 + 3] == black

    lit = [(x, y) for y in range(0, h, 2) for x in range(0, w, 2) if not dark(x, y)]
    if not lit:
        return None
    left, top = min(x for x, _ in lit), min(y for _, y in lit)
    right, bottom = max(x for x, _ in lit), max(y for _, y in lit)
    # To the pixel: from the first lit pixel to the last.
    while left > 0 and not dark(left - 1, top):
        left -= 1
    while top > 0 and not dark(left, top - 1):
        top -= 1
    while right + 1 < w and not dark(right + 1, top):
        right += 1
    while bottom + 1 < h and not dark(left, bottom + 1):
        bottom += 1
    return left, top, right - left + 1, bottom - top + 1


def picture_shown(shot):
    """Something larger than a cursor is drawn."""
    box = lit_box(shot)
    return bool(box) and box[2] > 100 and box[3] > 100


def match_sixel(shot, frames, palette):
    """The frame the shot shows, or a reason why none."""
    w, h, rgb = shot
    box = lit_box(shot)
    if not box:
        return None, "nothing drawn"
    left, top, bw, bh = box
    if abs(bw * 3 - bh * 4) > 4:
        return None, f"a box of {bw}x{bh}, not 4:3"
    shown = [sixel_colour(c) for c in palette]

    def near(a, b):
        return all(abs(p - q) <= 1 for p, q in zip(a, b))

    def pixel(x, y):
        i = ((top + y) * w + left + x) * 3
        return tuple(rgb[i:i + 3])

    samples = [(x, y) for y in range(0, bh, 7) for x in range(0, bw, 5)][:400]
    for k, frame in enumerate(frames):
        # Sixel carries a colour in percent: a channel within one of the palette's.
        if agrees(frame, lambda f, p: near(pixel(*p), shown[f[(p[1] * 200 // bh) * 320 + p[0] * 320 // bw]]), samples):
            wrong = sum(not near(pixel(x, y), shown[frame[(y * 200 // bh) * 320 + x * 320 // bw]])
                        for y in range(bh) for x in range(bw))
            if wrong == 0:
                return k, f"{bw}x{bh}"
            return None, f"frame {k} but {wrong} pixels of {bw * bh} wrong"
    return None, f"a {bw}x{bh} box that is none of the first {FRAMES} frames"


def end_with_a_key(window, env, terminal, status_file, out_file, what):
    subprocess.run(["xdotool", "windowfocus", window], env=env, capture_output=True)
    subprocess.run(["xdotool", "key", "space"], env=env, check=True, capture_output=True)
    terminal.wait(timeout=15)
    with open(status_file) as f:
        status = f.read().strip()
    with open(out_file) as f:
        credits = f.read()
    if status != "0" or credits != CREDITS:
        fail(f"{what}: status {status}, standard output {credits!r}")


def check_real_kitty(binary, palette):
    """Debian's kitty, where it starts (it needs OpenGL: Mesa's, here): the
    picture at exactly 4:3 in the palette's colours (kitty scales by nearest
    neighbour), moving; a key ends it."""
    colours = set(palette)
    with Xvfb(size="1280x1024x24") as xvfb, tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, DISPLAY=xvfb.display, HOME=folder, XDG_CONFIG_HOME=folder)
        env.pop("COLORTERM", None)
        status_file, out_file = os.path.join(folder, "status"), os.path.join(folder, "out")
        log = open(os.path.join(folder, "kitty.log"), "w+")
        kitty = subprocess.Popen(
            ["kitty", "--config", "NONE", "-o", "background=black", "-o", "remember_window_size=no",
             "-o", "initial_window_width=800", "-o", "initial_window_height=600", "sh", "-c",
             f"'{binary}' --terminal > '{out_file}'; echo $? > '{status_file}'"],
            env=env, stdout=log, stderr=log)
        try:
            window = find_window(env, window_class="kitty", steady=True, must=False)
            if not window or kitty.poll() is not None:
                print("kitty: did not start under Xvfb here; its stream was checked above")
                return
            shown_by = time.monotonic() + 30  # the sanitizers' build under a loaded machine is slow
            while not picture_shown(screenshot(window, env)):
                if time.monotonic() > shown_by:
                    fail("kitty: no picture in 30 s")
                time.sleep(0.25)
            time.sleep(0.5)
            # A shot between two of kitty's redraws can be black: once the
            # picture has settled, the first shot that shows it is looked at.
            for _ in range(20):
                shot = screenshot(window, env)
                if picture_shown(shot):
                    break
                time.sleep(0.25)
            box = lit_box(shot)
            # Kitty fills the cells, rarely 4:3 to the pixel: the image's
            # black margins make the picture itself exactly 4:3.
            if not box or box[2] * 3 != box[3] * 4:
                fail(f"kitty: the picture's box is {box}, not 4:3 to the pixel")
            left, top, bw, bh = box
            w, _, rgb = shot
            inside = [tuple(rgb[((top + y) * w + left + x) * 3:((top + y) * w + left + x) * 3 + 3])
                      for y in range(0, bh, 3) for x in range(0, bw, 3)]
            if any(c not in colours for c in inside):
                fail(f"kitty: colours not the palette's: {sorted(set(inside) - colours)[:5]}")
            changes(lambda: screenshot(window, env)[2], "kitty")
            end_with_a_key(window, env, kitty, status_file, out_file, "kitty")
            log.seek(0)
            strays = [line for line in log.read().splitlines() if "Unknown char after ESC" in line]
            if strays:
                fail(f"kitty: its log has {strays[:2]}")
        finally:
            if kitty.poll() is None:
                kitty.kill()
            log.close()
    print(f"kitty: the picture in kitty itself, {bw}x{bh}, in palette colours and moving")


def check_sixel(binary, frames, palette, registers=256, geometry="100x36+0+0", screen="1280x1024x24"):
    """With 256 registers, the frame exactly; with the VT340's own 16, the
    picture in at most 16 of the palette's colours, evenly spread. An xterm
    wider than the largest image it takes (1000x1000) is sent images within
    that, not ones it refuses to show."""
    with Xvfb(size=screen) as xvfb, tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, DISPLAY=xvfb.display)
        env.pop("COLORTERM", None)
        status_file = os.path.join(folder, "status")
        out_file = os.path.join(folder, "out")
        # The program beside the files, where xterm's user can run and write them.
        program = os.path.join(folder, "ringzoom")
        shutil.copy(binary, program)
        env["HOME"] = folder
        log = tempfile.TemporaryFile(mode="w+")
        xterm = subprocess.Popen(
            [*user_prefix(folder, program), "xterm", "-ti", "vt340", "-xrm", f"XTerm*numColorRegisters: {registers}",
             "-fa", "DejaVu Sans Mono", "-fs", "10", "-bg", "black", "-fg", "white", "-geometry", geometry, "-e", "sh", "-c",
             f"'{program}' --terminal > '{out_file}'; echo $? > '{status_file}'"],
            env=env, stdout=log, stderr=log)
        try:
            window = find_window(env, window_class="xterm", steady=True, must=False)
            if not window:
                # What xterm said is the reason (its pty, the display, a font).
                log.seek(0)
                fail(f"xterm did not start (it ended with {xterm.poll()}); it said: {log.read()!r}")
            # Drawn once the demo has asked its questions and sent an image.
            settled(lambda: screenshot(window, env), lambda shot: "" if picture_shown(shot) else "nothing drawn",
                    f"sixel in a {geometry} xterm", seconds=30)
            reason = ""
            if registers < 256:
                shot = screenshot(window, env)
                box = lit_box(shot)
                if not box:
                    fail(f"sixel with {registers} registers: nothing drawn")
                left, top, bw, bh = box
                w, _, rgb = shot
                seen = {tuple(rgb[((top + y) * w + left + x) * 3:((top + y) * w + left + x) * 3 + 3])
                        for y in range(0, bh, 2) for x in range(0, bw, 2)}
                held = {sixel_colour(palette[r * 255 // (registers - 1)]) for r in range(registers)}
                strays = [c for c in seen if not any(all(abs(p - q) <= 1 for p, q in zip(c, h)) for h in held)]
                if len(seen) > registers or strays:
                    fail(f"sixel with {registers} registers: {len(seen)} colours, {strays[:4]} not held ones")
                end_with_a_key(window, env, xterm, status_file, out_file, f"sixel with {registers} registers")
                print(f"sixel: {len(seen)} of the {registers} held colours in xterm's {bw}x{bh} picture")
                return
            deadline = time.monotonic() + 20
            while True:  # a shot taken while an image is being drawn shows two
                k, reason = match_sixel(screenshot(window, env), frames, palette)
                if k is not None:
                    break
                if time.monotonic() > deadline:
                    fail(f"sixel in a {geometry} xterm: {reason}")
                time.sleep(0.15)
            end_with_a_key(window, env, xterm, status_file, out_file, f"sixel in a {geometry} xterm")
        finally:
            if xterm.poll() is None:
                xterm.kill()
                xterm.wait()
            log.close()
    print(f"sixel: frame {k} exactly in a {geometry} xterm, {reason}")


def check_sixel_follows_a_growing_xterm(binary):
    """xterm made larger while the picture runs: the picture grows with it
    to what a fresh start at that size gets (xterm answers the largest-image
    question with its size of the moment, so it is asked again)."""
    with Xvfb(size="2560x1600x24") as xvfb, tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, DISPLAY=xvfb.display, HOME=folder)
        env.pop("COLORTERM", None)
        program = os.path.join(folder, "ringzoom")
        shutil.copy(binary, program)
        log = tempfile.TemporaryFile(mode="w+")
        xterm = subprocess.Popen(
            [*user_prefix(folder, program), "xterm", "-ti", "vt340", "-xrm", "XTerm*numColorRegisters: 256",
             "-fa", "DejaVu Sans Mono", "-fs", "10", "-bg", "black", "-fg", "white", "-geometry", "80x24+0+0",
             "-e", program, "--terminal=sixel"], env=env, stdout=log, stderr=log)
        try:
            window = find_window(env, window_class="xterm", steady=True, must=False)
            if not window:
                log.seek(0)
                fail(f"xterm did not start (it ended with {xterm.poll()}); it said: {log.read()!r}")
            first = settled(lambda: screenshot(window, env), lambda shot: "" if picture_shown(shot) else "nothing drawn",
                            "sixel in an 80x24 xterm", seconds=30)
            small = lit_box(first)
            subprocess.run(["xdotool", "windowsize", window, "1204", "1044"], env=env, check=True)
            grown = settled(lambda: screenshot(window, env),
                            lambda shot: "" if (lit_box(shot) or (0, 0, 0, 0))[2] >= 900 else
                            f"the picture is {lit_box(shot)[2:] if lit_box(shot) else 'gone'}, it was {small[2:]}",
                            "sixel in an xterm grown to 1204x1044", seconds=30)
        finally:
            if xterm.poll() is None:
                xterm.kill()
                xterm.wait()
            log.close()
    print(f"sixel: {small[2]}x{small[3]} in an 80x24 xterm, {lit_box(grown)[2]}x{lit_box(grown)[3]} once it grew")


def main():
    binary, capture = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    palette = palette_rgb()
    frames = list(captured_frames(capture, FRAMES))
    check_kitty(binary, frames, palette)
    check_sixel_limits(binary)
    check_sixel(binary, frames, palette)
    check_sixel(binary, frames, palette, geometry="200x80+0+0", screen="2560x1600x24")
    check_sixel(binary, frames, palette, registers=16)
    check_sixel_follows_a_growing_xterm(binary)
    check_real_kitty(binary, palette)
    print("terminal images end to end: ok")


if __name__ == "__main__":
    main()
