"""Programs that refuse root, or misbehave as root, run as `nobody` when the
tests run as root (xscreensaver launches no programs as root; xterm as root
now and then fails to set up its terminal)."""
import os
import pwd


def user_prefix(*paths):
    """The command prefix that runs a program as an ordinary user (none when
    the tests are not root), the given paths (made by the test) handed to it."""
    if os.getuid() != 0:
        return []
    user = pwd.getpwnam("nobody")
    for path in paths:
        os.chown(path, user.pw_uid, user.pw_gid)
    return ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups"]
