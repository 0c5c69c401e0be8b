#!/usr/bin/env python3
"""one-file-page.py WEB_DIR OUTPUT: ringzoom.html, the web page in one file
that plays when opened from a folder (file://), offline, with no server.

Browsers run no module scripts and fetch no .wasm from file:// addresses,
but they do run a page's own inline scripts and data: URLs. So, from the
served page in WEB_DIR:
  - page.css becomes the page's <style>, favicon.ico a data: URL;
  - keys.js, monitor.js and ringzoom.js become data: URLs, which an import
    map gives for the names page.js imports them by;
  - early.js and old-browser.js become inline scripts, page.js the
    page's inline module; the WebAssembly module is a data:
    URL it is told of (window.ringzoomOneFile) before it runs;
  - what a folder cannot have goes: the web app manifest (no service worker
    starts from file:// either: page.js does not ask for one there), the
    home-screen icons and the link preview's picture.
The served page's markup is otherwise kept as it is, so that both are one
player; this fails if what it rewrites is not found there."""
import base64
import json
import os
import re
import sys


def data_url(kind, body):
    return f"data:{kind};base64,{base64.b64encode(body).decode('ascii')}"


def replace_once(page, old, new):
    if page.count(old) != 1:
        sys.exit(f"one-file-page.py: {old!r} is not in index.html once")
    return page.replace(old, new)


def without_line(page, pattern):
    found = re.findall(rf"^.*{pattern}.*\n", page, re.M)
    if not found:
        sys.exit(f"one-file-page.py: no line of index.html has {pattern!r}")
    for line in found:
        page = page.replace(line, "")
    return page


def script_text(source):
    """JavaScript made safe to stand inside <script> ... </script>."""
    return source.replace("</script", "<\\/script")


def one_file_page(web_dir):
    def read(name):
        with open(os.path.join(web_dir, name), "rb") as f:
            return f.read()

    page = read("index.html").decode("utf-8")
    css = read("page.css").decode("utf-8")
    page = replace_once(page, '<link rel="stylesheet" href="page.css">', f"<style>\n{css}</style>")
    page = replace_once(page, '<link rel="icon" href="favicon.ico"',
                        f'<link rel="icon" href="{data_url("image/x-icon", read("favicon.ico"))}"')
    for pattern in ('href="icon-192.png"', 'rel="apple-touch-icon"', 'rel="manifest"', 'property="og:image',
                    'name="twitter:card"'):
        page = without_line(page, pattern)

    modules = {f"./{name}": data_url("text/javascript", read(name)) for name in ("keys.js", "monitor.js", "ringzoom.js")}
    told = {"wasm": data_url("application/wasm", read("ringzoom.wasm"))}
    prelude = (f"<script>window.ringzoomOneFile = {json.dumps(told)};</script>\n"
               f'<script type="importmap">{json.dumps({"imports": modules})}</script>\n')
    page = replace_once(page, '<script nomodule src="old-browser.js"></script>',
                        prelude + f'<script nomodule>\n{script_text(read("old-browser.js").decode("utf-8"))}</script>')
    page = replace_once(page, '<script src="early.js"></script>',
                        f'<script>\n{script_text(read("early.js").decode("utf-8"))}</script>')
    player = script_text(read("page.js").decode("utf-8"))
    page = replace_once(page, '<script type="module" src="page.js"></script>',
                        f'<script type="module">\n{player}</script>')
    return page


def main():
    web_dir, output = sys.argv[1:3]
    page = one_file_page(web_dir)
    if re.search(r'(src|href)="(?!data:|#|https?:)[^"]+"', page):
        sys.exit("one-file-page.py: ringzoom.html would still load a file: "
                 + re.search(r'(src|href)="(?!data:|#|https?:)[^"]+"', page).group(0))
    temporary = output + ".part"
    with open(temporary, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)
    os.replace(temporary, output)


if __name__ == "__main__":
    main()
