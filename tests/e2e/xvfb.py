"""An Xvfb server of the test's own, on a display number it picks itself."""
import os
import subprocess

from demo_facts import fail


class Xvfb:
    """`with Xvfb(...) as x:` starts a server; x.display is its DISPLAY.
    noreset keeps it from resetting when its last client leaves (DOSBox
    starts and ends one client per run; a reset between them can fail the
    next start)."""

    def __init__(self, size="1920x1440x24", noreset=False):
        self.size = size
        self.noreset = noreset

    def __enter__(self):
        read, write = os.pipe()
        args = ["Xvfb", "-displayfd", str(write), "-screen", "0", self.size, "-nolisten", "tcp"]
        if self.noreset:
            args.append("-noreset")
        self.proc = subprocess.Popen(args, pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                fail("Xvfb did not start")
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait()
