"""What the end-to-end tests know of the demo, independently of its code:
its palette as a monitor shows it, its credits text, and a shared fail()."""
import math
import sys

PI = 3.141592653589
CREDITS = "\nanother pieze of lame code...\nby:...\nkestrune / drovk\n\nvossany party 2\n\n\n"


def palette_levels():
    """The 256 palette entries as the DAC holds them: 6-bit (r, g, b)."""
    return [(int(32 + 31 * math.sin(PI * (i + 50) / 150)),
             int(32 + 31 * math.sin(PI * (i + 30) / 120)),
             int(42 + 21 * math.sin(PI * (i + 30) / 380))) for i in range(256)]


def palette_rgb():
    """The 256 palette entries as a monitor shows them: 6-bit levels widened
    as round(c * 255 / 63), in palette order."""
    return [tuple((c * 255 + 31) // 63 for c in levels) for levels in palette_levels()]


def palette_colours():
    """The palette's colours, as a set."""
    return set(palette_rgb())


def fail(message):
    print("FAIL:", message)
    sys.exit(1)
