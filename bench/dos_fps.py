#!/usr/bin/env python3
"""The DOS program's frame rate in DOSBox (a benchmark, not a test).

  dos_fps.py DOS_DIR [CYCLES ...]      (default: auto max "fixed 30000")

For each cycles setting and both kernel sets, RZFPS runs the demo's frame
loop without the retrace wait twice, for a few frames and for more; the
frame rate is the extra frames over the extra wall-clock time, so DOSBox's
start and end cancel out. The demo itself shows at most one frame per
retrace: min(these figures, 70.086) frames per second.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from dos_e2e import Dosbox  # noqa: E402
from xvfb import Xvfb  # noqa: E402

# Frames for the short and the long run; the long one takes some seconds.
COUNTS = {"P": (20, 320), "R": (2, 12)}


def run_seconds(display, dos_dir, kernels, frames, cycles):
    start = time.monotonic()
    box = Dosbox(display, dos_dir, f"RZFPS {kernels} {frames}", settings=[("cpu", f"cycles={cycles}")])
    box.wait_exit(1800, f"RZFPS {kernels} {frames}")
    return time.monotonic() - start


def main():
    dos_dir = sys.argv[1]
    settings = sys.argv[2:] or ["auto", "max", "fixed 30000"]
    print(f"{'cycles':<14} {'production fps':>15} {'reference fps':>14}")
    with Xvfb(size="1024x768x24", noreset=True) as x:
        for cycles in settings:
            rates = []
            for kernels in ("P", "R"):
                few, many = COUNTS[kernels]
                if cycles.startswith("fixed"):
                    few, many = max(1, few // 10), max(2, many // 10)
                t_few = run_seconds(x.display, dos_dir, kernels, few, cycles)
                t_many = run_seconds(x.display, dos_dir, kernels, many, cycles)
                rates.append((many - few) / (t_many - t_few))
            print(f"{cycles:<14} {rates[0]:>15.1f} {rates[1]:>14.2f}", flush=True)


if __name__ == "__main__":
    main()
