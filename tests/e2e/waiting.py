"""Waiting for what a test waits for, never for a fixed time: a loaded
machine is slower than any time a test could guess."""
import time

from demo_facts import fail


def eventually(fault, what, seconds=20, every=0.1):
    """Asks `fault()` until it returns something false ("" or None: all is
    as it should be); fails with `what` and the last fault once `seconds`
    have passed."""
    deadline = time.monotonic() + seconds
    while True:
        found = fault()
        if not found:
            return
        if time.monotonic() > deadline:
            fail(f"{what}: {found}")
        time.sleep(every)


def settled(take, fault, what, seconds=20, every=0.1):
    """Takes (a screenshot, say) until `fault(taken)` finds nothing wrong
    with it; returns that one. Fails with `what` and the last fault."""
    deadline = time.monotonic() + seconds
    while True:
        taken = take()
        found = fault(taken)
        if not found:
            return taken
        if time.monotonic() > deadline:
            fail(f"{what}: {found}")
        time.sleep(every)


def changes(take, what, seconds=20, every=0.1):
    """A picture that moves: a later take differs from the first."""
    first = take()
    settled(take, lambda now: "the picture does not change" if now == first else "", what, seconds, every)
