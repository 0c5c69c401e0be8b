#!/usr/bin/env python3
"""make serve: the web page's folder over HTTP on 127.0.0.1.

  serve.py FOLDER PORT

A port that is taken (or not a port) is one line and status 1, not a
traceback; Ctrl-C ends the server quietly.
"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".webmanifest": "application/manifest+json"}


def main():
    folder, port_text = sys.argv[1], sys.argv[2]
    if not port_text.isdigit() or not 0 < int(port_text) < 65536:
        sys.exit(f"make serve: SERVE_PORT={port_text}: not a port (1 to 65535)")
    port = int(port_text)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
    except OSError as error:
        sys.exit(f"make serve: cannot serve on 127.0.0.1:{port}: {error.strerror}"
                 + (f" (another server has it; make serve SERVE_PORT={port + 1} takes another)"
                    if error.errno == 98 else ""))
    print(f"ringzoom: http://127.0.0.1:{port}/  (Ctrl-C stops the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
