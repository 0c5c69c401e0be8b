#!/usr/bin/env python3
"""make serve: the web page's folder over HTTP on 127.0.0.1.

  serve.py FOLDER PORT

PORT 0 takes any free port (the line it prints says which). A port that is
taken (or not a port) is one line and status 1, not a traceback, naming a
port that is free now; Ctrl-C ends the server quietly. A request for a name
no file can have (a NUL in it) is answered 400; a connection that sends
nothing for IDLE_SECONDS is closed, so slow or idle clients cannot pile up.
"""
import errno
import functools
import http.server
import socket
import sys

IDLE_SECONDS = 10
PORTS_TRIED = 100  # after a taken one, for the suggestion


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".webmanifest": "application/manifest+json"}
    timeout = IDLE_SECONDS  # on the connection's socket: a silent client is let go

    def send_head(self):
        # The path's characters reach the file system: a NUL there is no
        # file's name, and would stop the lookup with an exception.
        try:
            return super().send_head()
        except ValueError:
            self.send_error(400, "Bad request")
            return None


def free_port_after(port):
    """The first port after `port` that can be listened on now, or None."""
    for candidate in range(port + 1, min(port + 1 + PORTS_TRIED, 65536)):
        with socket.socket() as probe:
            try:
                probe.bind(("127.0.0.1", candidate))
                return candidate
            except OSError:
                continue
    return None


def main():
    folder, port_text = sys.argv[1], sys.argv[2]
    if not port_text.isdigit() or not 0 <= int(port_text) < 65536:
        sys.exit(f"make serve: SERVE_PORT={port_text}: not a port (1 to 65535, or 0 for any free one)")
    port = int(port_text)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
    except OSError as error:
        hint = ""
        if error.errno == errno.EADDRINUSE:
            free = free_port_after(port)
            hint = (f" (another server has it; make serve SERVE_PORT={free} takes one that is free now)" if free
                    else " (another server has it; make serve SERVE_PORT=0 takes any free one)")
        sys.exit(f"make serve: cannot serve on 127.0.0.1:{port}: {error.strerror}{hint}")
    port = server.server_address[1]
    print(f"ringzoom: http://127.0.0.1:{port}/  (Ctrl-C stops the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
