#!/usr/bin/env python3
"""Where the DOS program's instructions go, stage by stage (a benchmark).

  dos_profile.py PROFILE_PROGRAM     (build/dos-obj/ringzoom-dos-profile)

The program is the DOS frame loop built from the very objects of
RINGZOOM.EXE for Linux/i386. It runs under callgrind for 5 and for 25
frames; the difference over 20 frames is what one frame costs, without the
start (the ring tables, the loader). Instructions are counted per function
and summed by stage. The host's memcpy and memset stand in for the DOS
program's own string loops in the copies and the clear, so that row is an
estimate; every other row is the DOS program's own code.
"""
import os
import re
import subprocess
import sys
import tempfile

FEW, MANY = 5, 25

# (stage, pattern on callgrind's function name), first match wins.
STAGES = [
    ("ring field", r"render_rings|ring_pixel|ring_row"),
    ("sines, cosines (motion, rotation)", r"fdlibm|next_motion|motion_at"),
    ("rotozoom", r"rotozoom|scalar_rows|row_offsets|reduced_terms|negative_spans|fill_columns|near_offsets|gather|find_near"),
    ("trail blend", r"trail_blend|blend_"),
    ("copies and clear (host memcpy, memset)", r"libc\.so|present|clear"),
]


def counts(program, frames, work):
    out = os.path.join(work, f"cg.{frames}")
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", program, str(frames)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    text = subprocess.run(["callgrind_annotate", "--inclusive=no", "--threshold=100", out],
                          check=True, capture_output=True, text=True).stdout
    result = {}
    for line in text.splitlines():
        match = re.match(r"\s*([\d,]+) \([^)]*\)\s+(.*)", line)
        if match and "PROGRAM TOTALS" not in line:
            result[match.group(2)] = int(match.group(1).replace(",", ""))
    return result


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        few, many = counts(program, FEW, work), counts(program, MANY, work)
    per_stage = {name: 0.0 for name, _ in STAGES}
    other = 0.0
    for function, n in many.items():
        per_frame = (n - few.get(function, 0)) / (MANY - FEW)
        stage = next((name for name, pattern in STAGES if re.search(pattern, function)), None)
        if stage:
            per_stage[stage] += per_frame
        else:
            other += per_frame
    total = sum(per_stage.values()) + other
    print(f"{'stage':<40} {'instructions a frame':>21} {'a pixel':>8}")
    for name, n in list(per_stage.items()) + [("other", other), ("whole frame", total)]:
        print(f"{name:<40} {n:>21,.0f} {n / 64000:>8.1f}")


if __name__ == "__main__":
    main()
