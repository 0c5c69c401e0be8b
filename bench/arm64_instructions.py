#!/usr/bin/env python3
"""AArch64 instructions a pixel, the NEON kernels against the portable ones.

  arm64_instructions.py STAGE_LOOP     (build/arm64/ringzoom-stage-loop)

No ARM machine here: the count comes from qemu-user's own logs, which name
every block of guest instructions it translates (-d in_asm) and every time
one runs (-d exec, with nochain so that none is skipped). Each stage runs
alone (ringzoom-stage-loop) for FEW and for MANY frames; the difference over
MANY - FEW frames, divided by 64,000 pixels, is the stage's instructions a
pixel, the start (the ring tables, the loader) cancelled out. Instructions,
not time: what a given AArch64 core makes of them is not measured here.
"""
import os
import re
import subprocess
import sys
import tempfile

FEW, MANY = 2, 6
PIXELS = 64000
STAGES = ("rings", "rotozoom", "blend")
KERNELS = ("fastest", "portable")

BLOCK_START = re.compile(rb"^IN:")
INSTRUCTION = re.compile(rb"^0x([0-9a-f]+):")
TRACE = re.compile(rb"^Trace \d+: \S+ \[[0-9a-f]+/([0-9a-f]+)/")


def executed(program, stage, kernels, frames, work):
    """Guest instructions run by one whole run."""
    log = os.path.join(work, "qemu.log")
    run = subprocess.run(["qemu-aarch64", "-L", "/", "-d", "in_asm,exec,nochain", "-D", log,
                          program, stage, kernels, str(frames)], capture_output=True, text=True, check=True)
    size, total, block, start = {}, 0, 0, None
    with open(log, "rb") as lines:
        for line in lines:
            if start is not None:
                match = INSTRUCTION.match(line)
                if match:
                    if block == 0:
                        start = int(match.group(1), 16)
                    block += 1
                    continue
                size[start] = block
                start = None
            match = TRACE.match(line)
            if match:
                total += size.get(int(match.group(1), 16), 0)
            elif BLOCK_START.match(line):
                start, block = 0, 0
    os.remove(log)
    return total, run.stdout.split()[1]


def main():
    program = sys.argv[1]
    rows = {}
    with tempfile.TemporaryDirectory() as work:
        for stage in STAGES:
            for kernels in KERNELS:
                few, name = executed(program, stage, kernels, FEW, work)
                many, _ = executed(program, stage, kernels, MANY, work)
                rows[stage, kernels] = ((many - few) / ((MANY - FEW) * PIXELS), name)
    print(f"{'stage':<10} {'NEON kernels':>22} {'portable kernels':>22} {'portable / NEON':>16}")
    for stage in STAGES:
        (neon, neon_name), (portable, portable_name) = rows[stage, "fastest"], rows[stage, "portable"]
        print(f"{stage:<10} {neon:>9.2f} a pixel ({neon_name}) {portable:>9.2f} a pixel ({portable_name})"
              f" {portable / neon:>10.2f}")


if __name__ == "__main__":
    main()
