#!/usr/bin/env python3
"""The DOS program's frame rate in DOSBox (a benchmark, not a test).

  dos_fps.py DOS_DIR [CYCLES ...]
  (default: "fixed 3000" "fixed 20000" "fixed 80000" "fixed 117578" "fixed 160000")

For each cycles setting, two figures:
- computed: RZFPS runs the demo's frame loop without the retrace wait,
  twice, for a few frames and for more, with each kernel set; the frame
  rate is the extra frames over the extra wall-clock time, so DOSBox's
  start and end cancel out. With cycles=fixed N DOSBox runs N instructions
  a millisecond, so N * 1000 / fps is what a frame costs.
- shown: RZFPS runs the production loop as the demo does, each frame shown
  at the next retrace, and counts the BIOS clock's ticks (DOSBox's own,
  emulated time) over the frames after the first: every frame takes a whole
  number of 14.27 ms refreshes, so this is what the screen shows.
The table ends with the settings that showed 70 and 35 frames a second (of
those tried) and what the computed cost alone would need.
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


BIOS_TICK_HZ = 1193182 / 65536
REFRESH_HZ = 25175000 / 359200


def shown_rate(display, dos_dir, cycles, computed):
    """Frames a second shown, in emulated time: about 8 s of them."""
    frames = 1 + max(30, int(LONG_RUN_SECONDS * min(computed, REFRESH_HZ)))
    box = Dosbox(display, dos_dir, f"RZFPS S {frames}", settings=[("cpu", f"cycles={cycles}")])
    out, rc = box.wait_exit(3600, f"RZFPS S {frames}")
    shown, ticks = (int(v) for v in out.split())
    return shown * BIOS_TICK_HZ / ticks


def main():
    dos_dir = sys.argv[1]
    settings = sys.argv[2:] or ["fixed 3000", "fixed 20000", "fixed 80000", "fixed 117578", "fixed 160000"]
    print(f"{'cycles':<14} {'shown fps':>10} {'computed fps':>13} {'reference fps':>14} {'cycles a frame':>15}")
    fixed = []
    with Xvfb(size="1024x768x24", noreset=True) as x:
        for cycles in settings:
            production = rate(x.display, dos_dir, "P", cycles)
            reference = rate(x.display, dos_dir, "R", cycles)
            shown = shown_rate(x.display, dos_dir, cycles, production)
            match = re.fullmatch(r"fixed (\d+)", cycles)
            per_frame = f"{int(match.group(1)) * 1000 / production:>15,.0f}" if match else f"{'':>15}"
            if match:
                fixed.append((int(match.group(1)), production, shown))
            print(f"{cycles:<14} {shown:>10.2f} {production:>13.2f} {reference:>14.2f} {per_frame}", flush=True)
    if fixed:
        for wanted in (70, 35):
            reached = [n for n, _, shown in fixed if shown >= wanted * 0.99]
            said = f"cycles=fixed {min(reached)} shows {wanted}" if reached else \
                f"none of those tried shows {wanted} (the most: fixed {max(fixed)[0]})"
            n, fps, _ = max(fixed)
            alone = n * 1000 / fps * wanted / 1000
            print(f"{said}; the computing alone would need fixed {alone:,.0f}")


if __name__ == "__main__":
    main()
