#!/usr/bin/env python3
"""Writes a release's LICENSE.txt: ringzoom's own licence, then the notices
of the code its programs carry, with Windows' line ends.

  license-text.py OUT LICENSE [NOTICE[=FILES] ...]

LICENSE is the project's: its closing paragraph, which points into the
source tree, is left out, as the notices themselves follow. A notice's
@FILES@ becomes FILES, the files of the archive it covers there (its
heading's underline follows the heading's new length).
"""
import sys


def main():
    out, own, *notices = sys.argv[1:]
    with open(own, encoding="utf-8") as f:
        text = f.read()
    # The licence itself ends with its disclaimer; what follows points at files.
    end = text.index("SOFTWARE.\n") + len("SOFTWARE.\n")
    parts = ["ringzoom\n========\n\n" + text[:end]]
    for notice in notices:
        path, _, files = notice.partition("=")
        with open(path, encoding="utf-8") as f:
            heading, underline, rest = f.read().split("\n", 2)
        if "@FILES@" in heading:
            heading = heading.replace("@FILES@", files)
            underline = underline[0] * len(heading)
        parts.append("\n".join((heading, underline, rest)))
    with open(out, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n\n".join(part.rstrip("\n") + "\n" for part in parts))


if __name__ == "__main__":
    main()
