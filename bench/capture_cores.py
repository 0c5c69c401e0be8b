#!/usr/bin/env python3
"""ringzoom-capture on one core and on all of them, side by side (a
benchmark, not a test).

  capture_cores.py CAPTURE_TOOL [JOBS]      (JOBS: default, the cores available)

Each case runs with -j 1 and -j JOBS in turn, three times each; the table
gives the median frames per second of each and their ratio.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

CASES = [
    ("png sequence", ["-o", "{dir}/f%05d.png"], 700),
    ("raw to /dev/null", ["-o", "/dev/null", "-f", "raw"], 20000),
    ("y4m to /dev/null", ["-o", "/dev/null", "-f", "y4m"], 20000),
    ("gif", ["-o", "{dir}/demo.gif"], 3000),
]


def seconds(tool, args, frames, jobs):
    folder = tempfile.mkdtemp(prefix="ringzoom-bench-")
    try:
        command = [tool] + [a.format(dir=folder) for a in args] + ["-n", str(frames), "-j", str(jobs)]
        start = time.monotonic()
        subprocess.run(command, check=True, stderr=subprocess.DEVNULL)
        return time.monotonic() - start
    finally:
        shutil.rmtree(folder)


def main():
    tool = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else len(os.sched_getaffinity(0))
    print(f"{'case':<18} {'-j 1 fps':>10} {f'-j {jobs} fps':>11} {'ratio':>6}")
    for name, args, frames in CASES:
        one, many = [], []
        for _ in range(3):
            one.append(seconds(tool, args, frames, 1))
            many.append(seconds(tool, args, frames, jobs))
        a, b = frames / statistics.median(one), frames / statistics.median(many)
        print(f"{name:<18} {a:>10.0f} {b:>11.0f} {b / a:>6.1f}", flush=True)


if __name__ == "__main__":
    main()
