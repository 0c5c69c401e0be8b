"""The processes a test started, found through their parents (never by name:
another user's or another test run's programs may bear the same one), and
ended, only those."""
import os
import signal
import subprocess
import time

from demo_facts import fail


def _parents():
    """Every process's parent, from /proc, as {pid: parent pid}."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                # The name in parentheses may hold spaces and parentheses itself.
                fields = stat.read().rsplit(")", 1)[1].split()
        except (FileNotFoundError, ProcessLookupError, IndexError):
            continue
        parents[int(entry)] = int(fields[1])
    return parents


def descendants(pid):
    """The pids of every process below `pid` (its children, theirs, ...)."""
    parents = _parents()
    children = {}
    for child, parent in parents.items():
        children.setdefault(parent, []).append(child)
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def command_line(pid):
    """A process's arguments, or None where it has ended (or is a zombie)."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            words = cmdline.read().split(b"\0")
    except (FileNotFoundError, ProcessLookupError):
        return None
    if words and words[-1] == b"":
        words.pop()
    return [w.decode(errors="replace") for w in words] or None


def descendants_running(pid, wanted):
    """The descendants of `pid` whose arguments `wanted(args)` accepts."""
    found = []
    for child in descendants(pid):
        args = command_line(child)
        if args and wanted(args):
            found.append(child)
    return found


def end(pids, seconds=10):
    """SIGTERM to each of `pids` (processes the test started, found as
    above), then SIGKILL to any still there after `seconds`."""
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + seconds
    while any(command_line(pid) for pid in pids) and time.monotonic() < deadline:
        time.sleep(0.05)
    for pid in pids:
        if command_line(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def outcome(proc, out, err, timeout, late):
    """(status, standard output, standard error) once `proc` has ended, the
    two read back from the files they went to; a run still going after
    `timeout` seconds is killed, and fails as `late` says."""
    try:
        status = proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        fail(late)
    out.seek(0)
    err.seek(0)
    return status, out.read(), err.read()
