#!/usr/bin/env python3
"""make serve's server (scripts/serve.py): on a free port it serves the
page's folder (the .wasm as application/wasm) until Ctrl-C, which ends it
quietly; on a port that is taken, or not a port, it says so in one line,
status 1, with no traceback.

  serve_test.py SERVE_SCRIPT
"""
import os
import signal
import socket
import subprocess
import sys
import tempfile
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from demo_facts import fail  # noqa: E402


def main():
    script = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        for name, body in (("index.html", b"<!doctype html>"), ("ringzoom.wasm", b"\0asm\1\0\0\0")):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(body)
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            for given, said in ((str(port), f"make serve: cannot serve on 127.0.0.1:{port}: Address already in use "
                                             f"(another server has it; make serve SERVE_PORT={port + 1} takes another)"),
                                ("http", "make serve: SERVE_PORT=http: not a port (1 to 65535)")):
                r = subprocess.run([sys.executable, script, folder, given], capture_output=True, text=True, timeout=30)
                if (r.returncode, r.stdout, r.stderr) != (1, "", said + "\n"):
                    fail(f"serve.py on port {given}: status {r.returncode}, {r.stdout!r}, {r.stderr!r}")
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        server = subprocess.Popen([sys.executable, script, folder, str(port)], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
        try:
            first = server.stdout.readline()  # said once it listens
            if first != f"ringzoom: http://127.0.0.1:{port}/  (Ctrl-C stops the server)\n":
                fail(f"serve.py said {first!r}")
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/ringzoom.wasm", timeout=30) as answer:
                kind = answer.headers["Content-Type"]
            if kind != "application/wasm":
                fail(f"serve.py sends the .wasm as {kind}")
            server.send_signal(signal.SIGINT)
            _, errors = server.communicate(timeout=30)
            if server.returncode != 0 or "Traceback" in errors:
                fail(f"Ctrl-C: status {server.returncode}, {errors!r}")
        finally:
            if server.poll() is None:
                server.kill()
    print("make serve: ok")


if __name__ == "__main__":
    main()
