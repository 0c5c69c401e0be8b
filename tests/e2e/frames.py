"""Which of the demo's frames a picture shows: the frames as the capture
tool writes them (exact, from frame 1), compared at sample points with one
rule: a frame is the one shown where at least FRAME_AGREEMENT of the points
agree (the right frame agrees at all of them but where a picture blends
two pixels; its neighbours at well under nine in ten)."""
import os
import subprocess
import sys
import time

from demo_facts import fail, palette_rgb
from screens import pixel

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from png_tools import read_rgb_png  # noqa: E402

FRAME_BYTES = 320 * 200
FRAME_AGREEMENT = 0.97
LOOKALIKES = 4  # frames from the first that looks like a picture, one of which it must be exactly


def captured_frames(capture, count, start=1):
    """The shown frames start..start+count-1 as the capture tool writes
    them: 64000 palette indices each, as they come."""
    proc = subprocess.Popen([capture, "-o", "-", "-f", "raw", "--start", str(start), "-n", str(count)],
                            stdout=subprocess.PIPE)
    try:
        while len(frame := proc.stdout.read(FRAME_BYTES)) == FRAME_BYTES:
            yield frame
    finally:
        proc.kill()
        proc.wait()


def agrees(frame, matches, points):
    """Whether the picture shows the frame at FRAME_AGREEMENT of the points,
    `matches(frame, point)` telling each."""
    return sum(bool(matches(frame, p)) for p in points) >= FRAME_AGREEMENT * len(points)


def frame_shown(frames, matches, points):
    """(the number, from 1, of the first frame that agrees, and the frame),
    or (0, None)."""
    for k, frame in enumerate(frames, 1):
        if agrees(frame, matches, points):
            return k, frame
    return 0, None


def frame_like(shot, capture_tool, frames, scale):
    """The first frame (1-based) that a picture of 320x240 times `scale`
    shows, or 0: compared at the middle of each sampled source pixel's
    place in the picture (where the smooth scale blends nothing)."""
    colours = palette_rgb()
    w, h = 320 * scale, 240 * scale
    points = [(x, y) for y in range(0, 200, 5) for x in range(0, 320, 4)]
    found, _ = frame_shown(captured_frames(capture_tool, frames),
                           lambda frame, p: pixel(shot, (2 * p[0] + 1) * w // 640, (2 * p[1] + 1) * h // 400)
                           == colours[frame[p[1] * 320 + p[0]]], points)
    return found


def shows_exact_frame(take, started, capture_tool, work, scale, what, tries=3):
    """The frame a 4:3 picture of 320x240 times `scale` shows (a screenshot
    `take` gives, the program started at monotonic `started`), once it
    equals, byte for byte, the capture tool's 4:3 picture of that frame:
    the first frame that looks like it at the sample points, or one of the
    few after it (neighbouring frames of slow trails look alike there).
    With `tries` above 3, that many shots may be taken until one is exact
    (where the display may be taken while the next frame is being put
    there)."""
    looked_like = None
    for _ in range(tries):
        shot = take()
        frames = int((time.monotonic() - started) * 71) + 70
        k = frame_like(shot, capture_tool, frames, scale)
        if not k:
            continue
        subprocess.run([capture_tool, "-o", os.path.join(work, "frame%04d.png"), "-f", "png", "--aspect", "4:3",
                        "--scale", str(scale), "--start", str(k), "-n", str(LOOKALIKES)],
                       check=True, capture_output=True)
        for n in range(k, k + LOOKALIKES):
            w, h, pixels = read_rgb_png(os.path.join(work, f"frame{n:04d}.png"))
            if (w, h) == shot[:2] and bytes(v for p in pixels for v in p) == shot[2]:
                return n
        looked_like = k
        if tries <= 3:
            break
    if looked_like:
        fail(f"{what}: the picture looks like frame {looked_like} but is none of frames {looked_like} to "
             f"{looked_like + LOOKALIKES - 1} exactly as the 4:3 capture of it")
    fail(f"{what}: no frame of the demo's first seconds looks like the picture")
