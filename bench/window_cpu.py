#!/usr/bin/env python3
"""The window's cost under Xvfb (a benchmark, not a test): % of one core and
threads of the demo's process, for the default window, --scale 2,
fullscreen at 1920x1080, each with the present path chosen by itself and
forced (RINGZOOM_PRESENT=gpu or surface).

  window_cpu.py RINGZOOM [SECONDS]
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from xvfb import Xvfb  # noqa: E402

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


def measure(display, binary, args, present, seconds):
    env = {k: v for k, v in os.environ.items() if k not in ("SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION")}
    env.update(DISPLAY=display, RINGZOOM_PRESENT=present)
    proc = subprocess.Popen([binary] + args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL)
    time.sleep(1.5)  # started, window up
    start_cpu, start = cpu_seconds(proc.pid), time.monotonic()
    time.sleep(seconds)
    used = (cpu_seconds(proc.pid) - start_cpu) / (time.monotonic() - start)
    n = threads(proc.pid)
    proc.terminate()
    proc.wait()
    return 100 * used, n


def main():
    binary = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 4
    print(f"{'case':<22} {'path':<8} {'% core':>7} {'threads':>8}")
    with Xvfb(size="1920x1080x24") as x:
        for name, args in CASES:
            for present in ("", "surface", "gpu"):
                core, n = measure(x.display, binary, args, present, seconds)
                print(f"{name:<22} {present or 'chosen':<8} {core:>7.1f} {n:>8}", flush=True)


if __name__ == "__main__":
    main()
