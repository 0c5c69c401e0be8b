"""Which of the demo's frames a picture shows: the frames as the capture
tool writes them (exact, from frame 1), compared at sample points with one
rule: a frame is the one shown where at least FRAME_AGREEMENT of the points
agree (the right frame agrees at all of them but where a picture blends
two pixels; its neighbours at well under nine in ten)."""
import subprocess

FRAME_BYTES = 320 * 200
FRAME_AGREEMENT = 0.97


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
