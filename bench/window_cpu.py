#!/usr/bin/env python3
"""The window's cost under Xvfb (a benchmark, not a test): % of one core and
threads of the demo's process, and of the X server's, for the default
window, --scale 2, fullscreen at 1920x1080, each with the present path
chosen by itself (named as the demo reports it) and forced
(RINGZOOM_PRESENT=x11, surface or gpu). Given the Windows program
(ringzoom.exe), the same cases under Wine, in a Wine prefix of its own,
with the wineserver's share beside the X server's.

  window_cpu.py RINGZOOM [SECONDS]
  window_cpu.py build/windows/ringzoom.exe [SECONDS]
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from xvfb import Xvfb  # noqa: E402
from windows_e2e import make_prefix, wine_env  # noqa: E402

CASES = [("default window", []), ("--scale 2", ["--scale", "2"]), ("fullscreen 1920x1080", ["--fullscreen"])]
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def threads(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("Threads:"):
            return int(line.split()[1])
    return 0


def measure(display, binary, args, present, seconds, server_pid):
    env = {k: v for k, v in os.environ.items() if k not in ("SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION")}
    env.update(DISPLAY=display, RINGZOOM_PRESENT=present, RINGZOOM_SAY_PRESENT="1")
    proc = subprocess.Popen([binary] + args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL)
    time.sleep(1.5)  # started, window up
    start_cpu, start_server, start = cpu_seconds(proc.pid), cpu_seconds(server_pid), time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    used = (cpu_seconds(proc.pid) - start_cpu) / elapsed
    server = (cpu_seconds(server_pid) - start_server) / elapsed
    n = threads(proc.pid)
    proc.terminate()
    said = proc.communicate()[1].decode()
    path = said.rsplit(" ", 1)[-1].strip() if "presented with" in said else "?"
    return 100 * used, n, 100 * server, path


def wineserver_pid(env):
    want = env["WINEPREFIX"]
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            cmd = open(f"/proc/{pid}/cmdline", "rb").read()
            environ = open(f"/proc/{pid}/environ", "rb").read().split(b"\0")
        except OSError:
            continue
        if os.path.basename(cmd.split(b"\0")[0]).startswith(b"wineserver") and f"WINEPREFIX={want}".encode() in environ:
            return int(pid)
    return None


def measure_wine(display, exe, args, seconds, server_pid, env):
    env = dict(env, DISPLAY=display)
    proc = subprocess.Popen(["wine", exe] + args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL)
    time.sleep(3)  # Wine started, window up
    wineserver = wineserver_pid(env)
    start_cpu, start_server, start = cpu_seconds(proc.pid), cpu_seconds(server_pid), time.monotonic()
    start_wine = cpu_seconds(wineserver) if wineserver else 0
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    used = (cpu_seconds(proc.pid) - start_cpu) / elapsed
    server = (cpu_seconds(server_pid) - start_server) / elapsed
    wine = (cpu_seconds(wineserver) - start_wine) / elapsed if wineserver else float("nan")
    n = threads(proc.pid)
    proc.terminate()
    proc.wait()
    return 100 * used, n, 100 * server, 100 * wine


def main_wine(exe, seconds):
    import shutil
    import tempfile
    work = tempfile.mkdtemp(prefix="ringzoom-wine-bench-")
    env = wine_env(work)
    try:
        make_prefix(env)
        print(f"{'case (under Wine)':<22} {'% core':>7} {'threads':>8} {'X % core':>9} {'wineserver %':>13}")
        with Xvfb(size="1920x1080x24") as x:
            for name, args in CASES:
                core, n, server, wine = measure_wine(x.display, exe, args, seconds, x.proc.pid, env)
                print(f"{name:<22} {core:>7.1f} {n:>8} {server:>9.1f} {wine:>13.1f}", flush=True)
    finally:
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
        shutil.rmtree(work, ignore_errors=True)


def main():
    binary = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 4
    if binary.endswith(".exe"):
        return main_wine(binary, seconds)
    print(f"{'case':<22} {'path':<16} {'% core':>7} {'threads':>8} {'X % core':>9}")
    with Xvfb(size="1920x1080x24") as x:
        for name, args in CASES:
            for present in ("", "x11", "surface", "gpu"):
                core, n, server, path = measure(x.display, binary, args, present, seconds, x.proc.pid)
                label = f"{path}, forced" if present else f"chosen: {path}"
                print(f"{name:<22} {label:<16} {core:>7.1f} {n:>8} {server:>9.1f}", flush=True)


if __name__ == "__main__":
    main()
