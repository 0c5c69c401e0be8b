"""The command line the desktop windows share, the same on Linux and on
Windows: (arguments, status, stream, first line) for each case."""


def shared_cases(version):
    """(arguments, status, stream, first line): the desktop windows' own
    command line, the same on Linux and on Windows."""
    return [
        (["--help"], 0, "stdout", "Usage: ringzoom [OPTIONS]"),
        (["-h"], 0, "stdout", "Usage: ringzoom [OPTIONS]"),
        (["--version"], 0, "stdout", f"ringzoom {version}"),
        (["--bogus"], 2, "stderr", "ringzoom: unknown option --bogus (see --help)"),
        (["-x"], 2, "stderr", "ringzoom: unknown option -x (see --help)"),
        (["--scale"], 2, "stderr", "ringzoom: --scale needs a value (N)"),
        (["--scale", "0"], 2, "stderr", "ringzoom: --scale 0: must be from 1 to 16"),
        (["--scale", "17"], 2, "stderr", "ringzoom: --scale 17: must be from 1 to 16"),
        (["--scale", "2x"], 2, "stderr", "ringzoom: --scale 2x: not a whole number"),
        (["--scale", ""], 2, "stderr", "ringzoom: --scale '': not a whole number"),
        (["--scale=3", "--bogus"], 2, "stderr", "ringzoom: unknown option --bogus (see --help)"),
        (["--fullscreen", "extra"], 2, "stderr", "ringzoom: unexpected argument extra (see --help)"),
        (["--fullscreen=yes"], 2, "stderr", "ringzoom: --fullscreen takes no value (see --help)"),
    ]
