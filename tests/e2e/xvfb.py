"""An Xvfb server of the test's own, on a display number it picks itself."""
import os
import subprocess

from demo_facts import fail


class Xvfb:
    """`with Xvfb(...) as x:` starts a server; x.display is its DISPLAY.
    noreset keeps it from resetting when its last client leaves (DOSBox
    starts and ends one client per run; a reset between them can fail the
    next start)."""

    def __init__(self, size="1920x1440x24", noreset=False, args=()):
        self.size = size
        self.noreset = noreset
        self.args = list(args)  # more of Xvfb's own (-auth FILE, -maxclients N)

    def __enter__(self):
        read, write = os.pipe()
        args = ["Xvfb", "-displayfd", str(write), "-screen", "0", self.size, "-nolisten", "tcp"]
        if self.noreset:
            args.append("-noreset")
        args += self.args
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


class UnusedDisplay:
    """`with UnusedDisplay() as d:` d is an X display name (":N") that no
    server runs on and none can start on while the block runs: its number
    is held by a lock file of this test's own, as an X server's would be
    (servers skip a number whose lock names a live process)."""

    def __enter__(self):
        for number in range(500, 1000):
            lock = f"/tmp/.X{number}-lock"
            try:
                fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
            except FileExistsError:
                continue
            os.write(fd, f"{os.getpid():10d}\n".encode())
            os.close(fd)
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):  # a server without its lock: not ours to take
                os.unlink(lock)
                continue
            self.lock, self.display = lock, f":{number}"
            return self
        fail("no X display number free")

    def __exit__(self, *exc):
        os.unlink(self.lock)
