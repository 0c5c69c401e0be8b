#!/usr/bin/env python3
"""End to end: ringzoom in a terminal (tmux), with no display.

For each way of ending it (a key, Ctrl-C, SIGTERM, a key after a resize,
Ctrl-C after a Ctrl-Z and `fg` (also with a dash between the shell and the
demo), SIGHUP, Ctrl-\\, a key while Ctrl-S holds the output back, and a key
when the ring field's tables cannot be had) the demo is started from a shell
in a detached tmux session; the pane must show half blocks in palette
colours; afterwards the terminal modes must be what they were (stty -a
before and after), the credits must be on the main screen (not after SIGHUP
or SIGQUIT), and the key that ended it must reach the shell. While stopped by
Ctrl-Z the shell must have its screen and modes back.

RINGZOOM_FAILING_MALLOC names the allocation-failing library for the last
case (which is skipped without it, as under the sanitizers).
"""
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from demo_facts import CREDITS, fail, palette_colours  # noqa: E402
from processes import descendants_running  # noqa: E402
from xvfb import Xvfb  # noqa: E402

CREDIT_LINES = [line for line in CREDITS.split("\n") if line]
BLOCKS = "\u2580\u2584\u2588"  # the half blocks and the full one the picture's cells are drawn with
SGR_OR_CHARACTER = re.compile(r"\x1b\[([0-9;]*)m|(.)", re.S)
LETTERBOX = {(0, 0, 0), 16, None}  # black in 24 bits and in 256 colours, or the default


def picture_cells(line):
    """The cells of a line of `capture-pane -e` that show the picture: a
    block, or a space on a colour other than the letterbox's black."""
    background, count = None, 0
    for sgr, character in SGR_OR_CHARACTER.findall(line):
        if character:
            count += character in BLOCKS or (character == " " and background not in LETTERBOX)
            continue
        p = [int(v) if v else 0 for v in sgr.split(";")]
        k = 0
        while k < len(p):
            if p[k] in (0, 49):
                background = None
            elif p[k] in (38, 48) and k + 1 < len(p):
                value = tuple(p[k + 2:k + 5]) if p[k + 1] == 2 else p[k + 2] if k + 2 < len(p) else None
                if p[k] == 48:
                    background = value
                k += 4 if p[k + 1] == 2 else 2
            k += 1
    return count


def shows_picture(screen):
    return any(block in screen for block in BLOCKS)


def colour_256(rgb):
    """The nearest of the 6x6x6 cube and the grey ramp (232 + k: 8 + 10k)."""
    levels = [0, 95, 135, 175, 215, 255]
    near = [min(range(6), key=lambda i: abs(levels[i] - c)) for c in rgb]

    def distance(other):
        return 3 * (rgb[0] - other[0]) ** 2 + 6 * (rgb[1] - other[1]) ** 2 + (rgb[2] - other[2]) ** 2
    k = min(max((sum(rgb) // 3 - 8 + 5) // 10, 0), 23)
    grey = 8 + 10 * k
    if distance((grey, grey, grey)) < distance(tuple(levels[n] for n in near)):
        return 232 + k
    return 16 + 36 * near[0] + 6 * near[1] + near[2]


class Tmux:
    sessions = 0

    def __init__(self, binary, truecolor, width=100, height=30):
        Tmux.sessions += 1
        self.socket = f"ringzoom-test-{os.getpid()}-{Tmux.sessions}"
        self.dir = os.path.dirname(os.path.abspath(binary))
        self.binary = binary
        env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "COLORTERM"):
            env.pop(name, None)
        env["LC_ALL"] = "C.UTF-8"  # a UTF-8 terminal: the half blocks and shades are UTF-8
        colorterm = "COLORTERM=truecolor " if truecolor else ""
        shell = (f"env -u DISPLAY -u WAYLAND_DISPLAY -u COLORTERM {colorterm}"
                 "PS1='$ ' bash --norc --noprofile")
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(width), "-y", str(height), shell, env=env)
        self.tmux("set-option", "-g", "status", "off")

    def tmux(self, *args, env=None):
        return subprocess.run(["tmux", "-L", self.socket, *args], env=env, check=True,
                              capture_output=True, text=True).stdout

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def screen(self, escapes=False):
        return self.tmux("capture-pane", "-p", *(["-e"] if escapes else []))

    def wait_for(self, predicate, what, timeout=15):
        end = time.time() + timeout
        while time.time() < end:
            text = self.screen()
            if predicate(text):
                return text
            time.sleep(0.1)
        fail(f"timed out waiting for {what}; screen:\n{self.screen()}")

    def demo_pid(self):
        """The demo running in the pane: the pane's shell's child."""
        shell = int(self.tmux("display-message", "-p", "#{pane_pid}").strip())
        found = descendants_running(shell, lambda args: args[0] == self.binary)
        if not found:
            fail(f"no {self.binary} below the pane's shell ({shell})")
        return found[-1]

    def close(self):
        """Ends the session, and removes the stty files the case wrote."""
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        for name in ("before", "after"):
            try:
                os.unlink(f"{self.dir}/stty-{name}-{os.getpid()}.txt")
            except FileNotFoundError:
                pass


class PaneStalled(Exception):
    """A detached tmux pane that stopped taking output: seen, rarely, right after
    the first full-screen paint, with the demo's writer waiting on the pty
    (tmux no longer reading it) while the demo itself runs on."""


def check_picture(tmux, palette, truecolor, box_columns, when="at start", strict=True):
    """Waits for a full-width picture in many colours; every colour must be the
    palette's (unless not `strict`: see the early fg under dash)."""
    if truecolor:
        pattern, allowed = r"\x1b\[(?:38|48);2;(\d+);(\d+);(\d+)m", palette | {(0, 0, 0)}
    else:
        pattern, allowed = r"\x1b\[(?:38|48);5;(\d+)m", {colour_256(c) for c in palette} | {16}
    end = time.time() + 15
    while time.time() < end:
        screen = tmux.screen()
        widest = max((picture_cells(line) for line in tmux.screen(escapes=True).splitlines()), default=0)
        seen = {tuple(map(int, m)) if truecolor else int(m)
                for m in re.findall(pattern, tmux.screen(escapes=True))}
        if strict and not seen <= allowed:
            fail(f"colours not from the palette: {sorted(seen - allowed)[:5]}")
        if widest == box_columns and len(seen) >= 10:
            return
        time.sleep(0.1)
    if widest == box_columns:
        raise PaneStalled(f"{when}: the pane kept its first frame ({len(seen)} colours)")
    fail(f"no {box_columns}-column picture in many colours {when} (widest {widest}, {len(seen)} colours); "
         f"screen:\n{tmux.screen()}")


def compare_modes(tmux, when):
    """The terminal modes are what they were before the demo started."""
    tmux.keys(f"stty -a > {tmux.dir}/stty-after-{os.getpid()}.txt; echo DONE-$((6*7))", "Enter")
    tmux.wait_for(lambda s: "DONE-42" in s, "stty")
    # The window size is the terminal's, not a mode (it changes on resize).
    size = re.compile(r"rows \d+; columns \d+; ")
    before = size.sub("", open(f"{tmux.dir}/stty-before-{os.getpid()}.txt").read())
    after = size.sub("", open(f"{tmux.dir}/stty-after-{os.getpid()}.txt").read())
    if before != after:
        fail(f"terminal modes changed {when}:\n{before}\n---\n{after}")
    tmux.keys("clear", "Enter")


def run_case(binary, palette, how, truecolor):
    tmux = Tmux(binary, truecolor)
    try:
        tmux.keys(f"stty -a > {tmux.dir}/stty-before-{os.getpid()}.txt", "Enter")
        # A job stopped by Ctrl-Z lets bash run the rest of a list at once,
        # so there the status is asked for after the end.
        command = binary
        if how == "suspend-dash":
            command = f"dash -c '{binary}; echo STATUS=$?'"  # dash forks: it stops at once, the demo later
        elif how == "terminal-option":
            command = f"DISPLAY={os.environ['RINGZOOM_TEST_DISPLAY']} {binary} --terminal"  # a display, not used
        elif how.startswith("blocked-"):
            # Its parent blocked INT and TERM before starting it (as some
            # launchers do): they must still end it.
            command = ("python3 -c 'import os, signal, sys; signal.pthread_sigmask(signal.SIG_BLOCK, "
                       "{signal.SIGINT, signal.SIGTERM}); os.execv(sys.argv[1], sys.argv[1:])' " + binary)
        elif how == "no-tables":
            # The ring tables (0.3 to 0.7 MB each) cannot be had: the direct formula.
            command = (f"env LD_PRELOAD={os.environ['RINGZOOM_FAILING_MALLOC']} RZ_FAIL_BYTES=300000 "
                       f"RZ_FAIL_MAX_BYTES=800000 {binary}")
        tmux.keys(command if how.startswith("suspend") else f"{command}; echo STATUS=$?", "Enter")
        box = 80
        if how == "resize":
            check_picture(tmux, palette, truecolor, 80)
            tmux.tmux("resize-window", "-x", "64", "-y", "40")
            box = 64  # 64 columns at 4:3 are 24 rows of 40
        check_picture(tmux, palette, truecolor, box)
        pid = tmux.demo_pid()

        if how in ("key", "resize", "no-tables", "terminal-option"):
            tmux.keys("x")
        elif how == "xoff":
            tmux.keys("C-s")
            time.sleep(0.5)
            tmux.keys("x")
            time.sleep(2.0)  # held back for longer than any patience with the terminal
            tmux.keys("C-q")
        elif how == "sigquit":
            tmux.keys("C-\\")
        elif how == "ctrl-c":
            tmux.keys("C-c")
        elif how in ("sigterm", "blocked-sigterm"):
            os.kill(int(pid), 15)
        elif how == "blocked-ctrl-c":
            tmux.keys("C-c")
        elif how in ENDING_SIGNALS:
            os.kill(int(pid), ENDING_SIGNALS[how])
        elif how == "sighup":
            os.kill(int(pid), 1)
        elif how == "suspend-dash":
            # dash stops at once, the demo only once it has given the terminal
            # back: a `fg` typed straight away reaches the job before the
            # demo has stopped. It must still come back.
            tmux.keys("C-z")
            tmux.keys("fg", "Enter")
            # (Once, in CI, one cell here showed a colour not of the palette:
            # a frame cut short when the job was stopped and continued at once;
            # the next frames repaint it. What this case is about is the return.)
            check_picture(tmux, palette, truecolor, box, "after an early fg", strict=False)
            tmux.keys("x")  # (Ctrl-C would end dash as well)
        elif how == "suspend":
            tmux.keys("C-z")
            screen = tmux.wait_for(lambda s: "Stopped" in s, "the job to stop")
            if shows_picture(screen):
                fail(f"the picture is still on the shell's screen while stopped:\n{screen}")
            compare_modes(tmux, "while stopped")
            tmux.keys("fg", "Enter")
            check_picture(tmux, palette, truecolor, box, "after fg")
            tmux.keys("C-c")
            tmux.wait_for(lambda s: all(line in s for line in CREDIT_LINES), "the credits")
            tmux.keys("echo STATUS=$?", "Enter")

        killed = {"sighup": "STATUS=129", "sigquit": "STATUS=131",
                  **{name: f"STATUS={128 + number}" for name, number in ENDING_SIGNALS.items()}}
        expected_status = killed.get(how, "STATUS=0")
        screen = tmux.wait_for(lambda s: expected_status in s, expected_status)
        credits_shown = all(line in screen for line in CREDIT_LINES)
        if how in killed and credits_shown:
            fail(f"credits printed after {how}")
        if how not in killed and not credits_shown:
            fail(f"credits missing after {how}:\n{screen}")
        if shows_picture(screen):
            fail(f"the picture is still on the main screen after {how}")
        if how in ("key", "resize", "no-tables", "xoff", "suspend-dash", "terminal-option"):
            # The key that ended the demo is still waiting for the shell.
            tmux.keys("yz", "Enter")
            tmux.wait_for(lambda s: "xyz: command not found" in s, "the key reaching the shell")

        compare_modes(tmux, f"after {how}")
        if tmux.tmux("display-message", "-p", "#{alternate_on}").strip() != "0":
            fail(f"the terminal is left in its alternate screen after {how}")
    finally:
        tmux.close()
    print(f"terminal, {how}, {'truecolor' if truecolor else '256 colours'}: ok")


# Signals whose default ends the process, beside HUP and QUIT: each must put
# the terminal back first (the case's name, its number).
ENDING_SIGNALS = {name.lower(): int(getattr(signal, name)) for name in
                  ("SIGUSR1", "SIGUSR2", "SIGALRM", "SIGVTALRM", "SIGPROF", "SIGXCPU", "SIGSYS", "SIGRTMIN")}


SHADES = "\u2591\u2592\u2593\u2588"  # ░ ▒ ▓ █ (and spaces)
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def run_class_case(binary, term, allowed_sgr):
    """A terminal of fewer colours (its TERM from terminfo): shades in its own
    colours only, then a key ends it as always. `allowed_sgr` None: TERM
    cannot show the demo (one line, status 1)."""
    tmux = Tmux(binary, False)
    try:
        tmux.keys(f"stty -a > {tmux.dir}/stty-before-{os.getpid()}.txt", "Enter")
        tmux.keys(f"env TERM={term} {binary}; echo STATUS=$?", "Enter")
        if allowed_sgr is None:
            screen = tmux.wait_for(lambda s: "STATUS=1" in s, "STATUS=1")
            line = f"ringzoom: this terminal (TERM={term}) cannot move its cursor, so it cannot show the demo"
            if line not in screen or any(credit in screen for credit in CREDIT_LINES):
                fail(f"TERM={term}: expected one line, no credits:\n{screen}")
            print(f"terminal, TERM={term}: refused in one line, status 1")
            return
        end = time.time() + 15
        while time.time() < end:
            screen = tmux.screen()
            widest = max((sum(line.count(c) for c in SHADES) + line.count(" ")
                          if any(c in line for c in SHADES) else 0 for line in screen.splitlines()), default=0)
            used = {int(p) for m in SGR.findall(tmux.screen(escapes=True)) for p in m.split(";") if p}
            if not used <= allowed_sgr | {0, 39, 49}:
                fail(f"TERM={term}: colours outside its set: {sorted(used - allowed_sgr)}")
            kinds = {c for c in SHADES if c in screen}
            if widest >= 80 and len(kinds) >= 2 and (len(used) >= 4 or not allowed_sgr):
                break
            time.sleep(0.1)
        else:
            fail(f"TERM={term}: no shaded picture; screen:\n{tmux.screen()}")
        tmux.keys("x")
        screen = tmux.wait_for(lambda s: "STATUS=0" in s, "STATUS=0")
        if not all(line in screen for line in CREDIT_LINES):
            fail(f"TERM={term}: credits missing:\n{screen}")
        if any(c in screen for c in SHADES):
            fail(f"TERM={term}: the picture is still there after the end:\n{screen}")
        tmux.keys("yz", "Enter")
        tmux.wait_for(lambda s: "xyz: command not found" in s, "the key reaching the shell")
        compare_modes(tmux, f"after TERM={term}")
        print(f"terminal, TERM={term}: shades in {len(used)} colour codes, credits, status 0")
    finally:
        tmux.close()


def run_forced_images_in_tmux(binary):
    """--terminal=sixel or kitty inside tmux, which shows neither: said in
    one line (what to give instead), status 1, the terminal as it was."""
    for kind, images in (("sixel", "Sixel"), ("kitty", "kitty's")):
        tmux = Tmux(binary, True)
        try:
            tmux.keys(f"stty -a > {tmux.dir}/stty-before-{os.getpid()}.txt", "Enter")
            tmux.keys("clear", "Enter")
            tmux.keys(f"{binary} --terminal={kind}; echo STATUS=$?", "Enter")
            screen = tmux.wait_for(lambda s: "STATUS=1" in s, f"--terminal={kind} in tmux to end")
            said = "".join(screen.split())  # the line as said, wrapped at the pane's width anywhere
            line = (f"ringzoom: --terminal={kind}: tmux, between this program and the terminal, does not show "
                    f"{images} images; --terminal=cells shows the demo there")
            if "".join(line.split()) not in said or any(credit in screen for credit in CREDIT_LINES) or \
                    shows_picture(screen):
                fail(f"--terminal={kind} in tmux:\n{screen}")
            compare_modes(tmux, f"after --terminal={kind} in tmux")
        finally:
            tmux.close()
        print(f"terminal, --terminal={kind} in tmux: refused in one line, status 1")


EIGHT = set(range(30, 38)) | set(range(40, 48))
SIXTEEN = EIGHT | set(range(90, 98)) | set(range(100, 108))
CLASSES = {"linux": EIGHT, "xterm-16color": SIXTEEN, "vt100": set(), "dumb": None}


def run_case_once_more_if_stalled(binary, palette, how, truecolor):
    try:
        run_case(binary, palette, how, truecolor)
    except PaneStalled as stall:
        print(f"terminal, {how}: tmux stalled {stall}; once more in a new session")
        run_case(binary, palette, how, truecolor)


def main():
    binary = os.path.abspath(sys.argv[1])
    palette = palette_colours()
    if len(sys.argv) > 2:  # one case only, for debugging: how [256], or a TERM of CLASSES
        if sys.argv[2] in CLASSES:
            run_class_case(binary, sys.argv[2], CLASSES[sys.argv[2]])
        else:
            run_case(binary, palette, sys.argv[2], sys.argv[3:] != ["256"])
        return
    cases = [("key", True), ("key", False), ("ctrl-c", True), ("sigterm", True), ("resize", True),
             ("suspend", True), ("suspend-dash", True), ("sighup", True), ("sigquit", True), ("xoff", True),
             ("blocked-sigterm", True), ("blocked-ctrl-c", True), *((name, True) for name in ENDING_SIGNALS)]
    if os.environ.get("RINGZOOM_FAILING_MALLOC"):
        cases.append(("no-tables", True))
    else:
        print("terminal, no-tables: skipped (no allocation-failing library)")
    for how, truecolor in cases:
        run_case_once_more_if_stalled(binary, palette, how, truecolor)
    # --terminal where a display exists: the terminal all the same.
    with Xvfb(size="640x480x24") as x:
        os.environ["RINGZOOM_TEST_DISPLAY"] = x.display
        run_case_once_more_if_stalled(binary, palette, "terminal-option", True)
    for term, allowed in CLASSES.items():
        run_class_case(binary, term, allowed)
    run_forced_images_in_tmux(binary)


if __name__ == "__main__":
    main()
