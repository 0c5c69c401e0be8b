#!/usr/bin/env python3
"""make serve's server (scripts/serve.py): on a free port (0: any) it serves
the page's folder (the .wasm as application/wasm) until Ctrl-C, which ends
it quietly; on a port that is taken, or not a port, it says so in one line,
status 1, with no traceback, naming a port that is free; a request with a
NUL in its path is answered 400 and the server goes on; a connection that
sends nothing is closed after a while.

  serve_test.py SERVE_SCRIPT
"""
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from demo_facts import fail  # noqa: E402

IDLE_SECONDS = 10  # the server's patience with a silent connection


def two_taken_ports():
    """Two sockets listening on neighbouring ports P and P + 1."""
    for _ in range(100):
        first = socket.socket()
        first.bind(("127.0.0.1", 0))
        first.listen()
        port = first.getsockname()[1]
        second = socket.socket()
        try:
            second.bind(("127.0.0.1", port + 1))
            second.listen()
            return first, second
        except OSError:
            first.close()
            second.close()
    fail("no two neighbouring ports free")


def check_refusals(script, folder):
    first, second = two_taken_ports()
    with first, second:
        port = first.getsockname()[1]
        r = subprocess.run([sys.executable, script, folder, str(port)], capture_output=True, text=True, timeout=30)
        said = re.fullmatch(rf"make serve: cannot serve on 127\.0\.0\.1:{port}: Address already in use "
                            r"\(another server has it; make serve SERVE_PORT=(\d+) takes one that is free now\)\n",
                            r.stderr)
        if r.returncode != 1 or r.stdout or not said:
            fail(f"serve.py on a taken port: status {r.returncode}, {r.stdout!r}, {r.stderr!r}")
        suggested = int(said.group(1))
        if suggested == port + 1:
            fail(f"serve.py suggests port {suggested}, which is taken")
        with socket.socket() as probe:
            try:
                probe.bind(("127.0.0.1", suggested))
            except OSError:
                fail(f"serve.py suggests port {suggested}, which is not free")
    for given in ("http", "65536", "-1"):
        r = subprocess.run([sys.executable, script, folder, given], capture_output=True, text=True, timeout=30)
        said = f"make serve: SERVE_PORT={given}: not a port (1 to 65535, or 0 for any free one)\n"
        if (r.returncode, r.stdout, r.stderr) != (1, "", said):
            fail(f"serve.py on port {given}: status {r.returncode}, {r.stdout!r}, {r.stderr!r}")


def raw_request(port, line):
    """The status line the server answers a raw request line with."""
    with socket.create_connection(("127.0.0.1", port), timeout=30) as c:
        c.sendall(line + b"\r\nHost: x\r\nConnection: close\r\n\r\n")
        return c.makefile("rb").readline()


def main():
    script = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        for name, body in (("index.html", b"<!doctype html>"), ("ringzoom.wasm", b"\0asm\1\0\0\0")):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(body)
        check_refusals(script, folder)
        server = subprocess.Popen([sys.executable, script, folder, "0"], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
        try:
            first = server.stdout.readline()  # said once it listens
            found = re.fullmatch(r"ringzoom: http://127\.0\.0\.1:(\d+)/  \(Ctrl-C stops the server\)\n", first)
            if not found:
                fail(f"serve.py said {first!r}")
            port = int(found.group(1))
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/ringzoom.wasm", timeout=30) as answer:
                kind = answer.headers["Content-Type"]
            if kind != "application/wasm":
                fail(f"serve.py sends the .wasm as {kind}")
            for path in (b"/index.html%00.js", b"/%00", b"/ringzoom.wasm%00"):
                status = raw_request(port, b"GET " + path + b" HTTP/1.1")
                if not status.startswith(b"HTTP/1.0 400") and not status.startswith(b"HTTP/1.1 400"):
                    fail(f"serve.py answers {path!r} with {status!r}")
            # A connection that says nothing is let go (and the server serves on).
            with socket.create_connection(("127.0.0.1", port), timeout=IDLE_SECONDS + 60) as idle:
                started = time.monotonic()
                if idle.recv(1) != b"":
                    fail("serve.py sent something to a silent connection")
                if time.monotonic() - started > IDLE_SECONDS + 50:
                    fail("serve.py kept a silent connection open")
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/", timeout=30) as answer:
                if answer.status != 200:
                    fail(f"after the idle connection, / answers {answer.status}")
            server.send_signal(signal.SIGINT)
            _, errors = server.communicate(timeout=30)
            if server.returncode != 0 or "Traceback" in errors:
                fail(f"Ctrl-C: status {server.returncode}, {errors!r}")
        finally:
            if server.poll() is None:
                server.kill()
                server.wait()
    print("make serve: ok")


if __name__ == "__main__":
    main()
