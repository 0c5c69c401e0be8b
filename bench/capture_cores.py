#!/usr/bin/env python3
"""ringzoom-capture with one thread, half the cores and all of them, side by
side (a benchmark, not a test).

  capture_cores.py CAPTURE_TOOL [JOBS ...]   (JOBS: default 1, half the cores, all)

Each case runs with each -j in turn, three times each; the table gives the
median frames per second of each and the ratio of the last (all the cores,
the default) to -j 1, and says the machine it ran on and when.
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


def machine_and_date():
    model = "an unknown processor"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return f"{model}, {len(os.sched_getaffinity(0))} cores, {time.strftime('%Y-%m-%d')}"


def main():
    tool = sys.argv[1]
    cores = len(os.sched_getaffinity(0))
    counts = [int(j) for j in sys.argv[2:]] or sorted({1, max(1, cores // 2), cores})
    print(machine_and_date())
    print(f"{'case':<18}" + "".join(f"{f'-j {j} fps':>12}" for j in counts) + f"{'ratio':>7}")
    for name, args, frames in CASES:
        runs = {j: [] for j in counts}
        for _ in range(3):
            for j in counts:
                runs[j].append(seconds(tool, args, frames, j))
        fps = [frames / statistics.median(runs[j]) for j in counts]
        print(f"{name:<18}" + "".join(f"{f:>12.0f}" for f in fps) + f"{fps[-1] / fps[0]:>7.1f}", flush=True)


if __name__ == "__main__":
    main()
