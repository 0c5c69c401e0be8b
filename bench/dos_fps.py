#!/usr/bin/env python3
"""The DOS program's frame rate in DOSBox (a benchmark, not a test).

  dos_fps.py DOS_DIR [CYCLES ...]   (default: "fixed 3000" "fixed 20000" "fixed 80000")

For each cycles setting and both kernel sets, RZFPS runs the demo's frame
loop without the retrace wait twice, for a few frames and for more; the
frame rate is the extra frames over the extra wall-clock time, so DOSBox's
start and end cancel out. With cycles=fixed N DOSBox runs N instructions a
millisecond, so N * 1000 / fps is what a frame costs, and from the fastest
fixed setting the table ends with the cycles=fixed the production frame
loop needs for 70 and for 35 frames a second. The demo itself shows at most
one frame per retrace: min(these figures, 70.086) frames a second.
"""
import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "dos"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from dos_e2e import Dosbox  # noqa: E402
from xvfb import Xvfb  # noqa: E402

# Seconds a long run should take at least, so that DOSBox's start and end
# (about a second) are small beside it.
LONG_RUN_SECONDS = 8


def run_seconds(display, dos_dir, kernels, frames, cycles):
    start = time.monotonic()
    box = Dosbox(display, dos_dir, f"RZFPS {kernels} {frames}", settings=[("cpu", f"cycles={cycles}")])
    box.wait_exit(3600, f"RZFPS {kernels} {frames}")
    return time.monotonic() - start


def rate(display, dos_dir, kernels, cycles):
    """Frames a second: a probe of a few frames sizes the long run."""
    few = 2
    t_few = run_seconds(display, dos_dir, kernels, few, cycles)
    probe = run_seconds(display, dos_dir, kernels, few + 4, cycles)
    per_frame = max((probe - t_few) / 4, 1e-3)
    many = few + max(4, int(LONG_RUN_SECONDS / per_frame))
    t_many = run_seconds(display, dos_dir, kernels, many, cycles)
    return (many - few) / (t_many - t_few)


def main():
    dos_dir = sys.argv[1]
    settings = sys.argv[2:] or ["fixed 3000", "fixed 20000", "fixed 80000"]
    print(f"{'cycles':<14} {'production fps':>15} {'reference fps':>14} {'production cycles a frame':>26}")
    fixed = []
    with Xvfb(size="1024x768x24", noreset=True) as x:
        for cycles in settings:
            production = rate(x.display, dos_dir, "P", cycles)
            reference = rate(x.display, dos_dir, "R", cycles)
            match = re.fullmatch(r"fixed (\d+)", cycles)
            per_frame = f"{int(match.group(1)) * 1000 / production:>26,.0f}" if match else f"{'':>26}"
            if match:
                fixed.append((int(match.group(1)), production))
            print(f"{cycles:<14} {production:>15.2f} {reference:>14.2f} {per_frame}", flush=True)
    if fixed:
        n, fps = max(fixed)
        cost = n * 1000 / fps
        print(f"from fixed {n}: cycles=fixed {cost * 70 / 1000:,.0f} for 70 frames a second, "
              f"{cost * 35 / 1000:,.0f} for 35")


if __name__ == "__main__":
    main()
