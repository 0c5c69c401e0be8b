"""What the tests of the Windows programs under Wine share: a prefix of
their own, one Wine server for a run of programs, and starting one."""
import contextlib
import os
import shutil
import subprocess
import tempfile

from demo_facts import CREDITS, fail

CREDITS_CRLF = CREDITS.replace("\n", "\r\n").encode()
EXIT_SECONDS = 30  # Wine's waits for a window manager that is not there


def wine_env(prefix):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(WINEPREFIX=os.path.join(prefix, "wine"), WINEARCH="win64", WINEDEBUG="-all", HOME=prefix,
               XDG_CACHE_HOME=os.path.join(prefix, "cache"), XDG_CONFIG_HOME=os.path.join(prefix, "config"),
               XDG_DATA_HOME=os.path.join(prefix, "data"),
               WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d")
    return env


def make_prefix(env):
    r = subprocess.run(["wineboot", "-i"], env=env, capture_output=True, timeout=300)
    subprocess.run(["wineserver", "-w"], env=env, timeout=300)
    if r.returncode != 0:
        fail(f"wineboot failed ({r.returncode}): {r.stderr.decode(errors='replace')[-500:]}")


@contextlib.contextmanager
def own_prefix(name):
    """`with own_prefix(name) as (work, env):` a temporary folder `work` with
    a Wine prefix made in it, and the environment that uses it; at the end
    the prefix's server is ended and the folder removed."""
    work = tempfile.mkdtemp(prefix=name)
    env = wine_env(work)
    try:
        make_prefix(env)
        yield work, env
    finally:
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
        shutil.rmtree(work, ignore_errors=True)


@contextlib.contextmanager
def one_server(env):
    """One wineserver, kept for a run of Windows programs. Started on demand,
    Wine's server ends with each last program, and the next one boots a new
    session (services, devices), at times while the old one is still going
    away; one such run saw a program end at once, status 1, nothing printed.
    One server keeps one session for all of them."""
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-p"], env=env, check=True, timeout=60, **quiet)
    # The session's own programs start with the first program and keep its
    # standard handles: that one must be given none that a test reads.
    subprocess.run(["wine", "cmd", "/c", "exit"], env=env, check=True, timeout=120, **quiet)
    try:
        yield
    finally:
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=env, capture_output=True, timeout=60)


def start(exe, env, out, err, args=()):
    return subprocess.Popen(["wine", exe, *args], env=env, stdout=out, stderr=err, stdin=subprocess.DEVNULL)
