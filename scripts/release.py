#!/usr/bin/env python3
"""release.py BUILD_DIR OUT_DIR VERSION: the archives a release hands out,
from what `make windows`, `make dos`, `make web` and `make deb` wrote in
BUILD_DIR, into OUT_DIR (made anew):

  ringzoom-V-windows.zip  ringzoom.exe, ringzoom.scr, ringzoom.com,
                          ringzoom.html, README.txt, LICENSE.txt
  ringzoom-V-dos.zip      RINGZOOM.EXE, README.TXT, LICENSE.TXT
  ringzoom-V-web.zip      the served page's folder, with ringzoom.html,
                          and LICENSE.txt
  ringzoom_V_ARCH.deb     the Debian package
  ringzoom-V.tar.gz       the source: in a git checkout, as `git archive`
                          gives it (HEAD); in an unpacked source tarball,
                          its files again (all but what .gitignore keeps out)
  SHA256SUMS              over all of them, as sha256sum -c reads it

The zips hold their files at the top (Explorer's "Extract all" makes the
folder), their text files with CR LF, every entry dated at the commit's time
(SOURCE_DATE_EPOCH if set): the same sources give the same archives."""
import fnmatch
import gzip
import hashlib
import io
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LICENSES = os.path.join(ROOT, "data", "licenses")


def fail(message):
    sys.exit(f"release.py: {message}")


def in_git_checkout():
    return os.path.isdir(os.path.join(ROOT, ".git")) and subprocess.run(
        ["git", "-C", ROOT, "rev-parse", "HEAD"], capture_output=True).returncode == 0


def ignored(relative, is_dir):
    """Whether .gitignore keeps `relative` (a path under ROOT) out of the source."""
    with open(os.path.join(ROOT, ".gitignore"), encoding="utf-8") as f:
        patterns = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    name = os.path.basename(relative)
    for pattern in patterns:
        dir_only = pattern.endswith("/")
        pattern = pattern.rstrip("/")
        if dir_only and not is_dir:
            continue
        anchored = pattern.startswith("/")
        if fnmatch.fnmatch(relative if anchored else name, pattern.lstrip("/")):
            return True
    return False


def source_files():
    """The source's files, relative to ROOT, sorted: HEAD's in a git
    checkout; else (an unpacked source tarball) every file here but those
    .gitignore keeps out (the build folders, npm's packages)."""
    if in_git_checkout():
        return sorted(subprocess.run(["git", "-C", ROOT, "ls-tree", "-r", "--name-only", "-z", "HEAD"],
                                     capture_output=True, text=True, check=True).stdout.split("\0")[:-1])
    found = []
    for top, dirs, files in os.walk(ROOT):
        relative_top = os.path.relpath(top, ROOT)
        relative = (lambda n: n) if relative_top == "." else (lambda n: os.path.join(relative_top, n))
        dirs[:] = sorted(d for d in dirs if not ignored(relative(d), True) and d != ".git")
        found += [relative(f) for f in files if not ignored(relative(f), False)]
    return sorted(found)


def release_time():
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    if in_git_checkout():
        r = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"], capture_output=True, text=True)
        if r.returncode == 0 and r.stdout.strip():
            return int(r.stdout)
    # An unpacked tarball's files keep the commit's time.
    return int(max(os.lstat(os.path.join(ROOT, f)).st_mtime for f in source_files()))


def source_tarball(path, version, when):
    """ringzoom-V.tar.gz of the source_files(), under ringzoom-V/."""
    prefix = f"ringzoom-{version}/"
    if in_git_checkout():
        if subprocess.run(["git", "-C", ROOT, "status", "--porcelain", "--untracked-files=no"], capture_output=True,
                          text=True).stdout.strip():
            print(f"release.py: note: {os.path.basename(path)} is HEAD; the changes not committed are not in it",
                  file=sys.stderr)
        with open(path, "wb") as f:
            # gzip -n: no name or time in its header, so the same HEAD gives the same bytes.
            tar = subprocess.Popen(["git", "-C", ROOT, "archive", "--format=tar", f"--prefix={prefix}", "HEAD"],
                                   stdout=subprocess.PIPE)
            subprocess.run(["gzip", "-9n"], stdin=tar.stdout, stdout=f, check=True)
            if tar.wait() != 0:
                fail("git archive failed")
        return
    # Not a checkout: the files as they are, owned by no one, at one time.
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w", format=tarfile.PAX_FORMAT) as tar:
        for name in source_files():
            info = tar.gettarinfo(os.path.join(ROOT, name), prefix + name)
            info.uid = info.gid = 0
            info.uname = info.gname = "root"
            info.mtime = when
            info.mode = 0o755 if info.mode & 0o111 else 0o644
            if info.isreg():
                with open(os.path.join(ROOT, name), "rb") as f:
                    tar.addfile(info, f)
            else:
                tar.addfile(info)
    with open(path, "wb") as f, gzip.GzipFile(fileobj=f, mode="wb", compresslevel=9, mtime=0, filename="") as z:
        z.write(data.getvalue())


def crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def readme(name, version):
    with open(os.path.join(ROOT, "data", "release", name), encoding="utf-8") as f:
        return crlf(f.read().replace("@VERSION@", version))


def license_text(work, name, *notices):
    """ringzoom's licence and the notices of what the programs carry (CR LF)."""
    out = os.path.join(work, name)
    subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "license-text.py"), out,
                    os.path.join(ROOT, "LICENSE"), *(os.path.join(LICENSES, n) for n in notices)], check=True)
    with open(out, "rb") as f:
        return f.read()


def read(path):
    if not os.path.isfile(path):
        fail(f"{path} is missing: build it first (make windows dos web deb)")
    with open(path, "rb") as f:
        return f.read()


def write_zip(path, entries, when):
    """entries: (name, bytes, executable) in the order given."""
    stamp = time.gmtime(max(when, 315532800))[:6]  # zip dates start in 1980
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, body, executable in entries:
            info = zipfile.ZipInfo(name, stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = (0o100755 if executable else 0o100644) << 16
            info.create_system = 3  # the Unix modes above are read
            z.writestr(info, body, compresslevel=9)


def main():
    build, out, version = sys.argv[1:4]
    when = release_time()
    windows, web, dos = (os.path.join(build, d) for d in ("windows", "web", "dos"))
    architecture = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True, check=True)
    deb_name = f"ringzoom_{version}_{architecture.stdout.strip()}.deb"
    one_file = read(os.path.join(web, "ringzoom.html"))
    with tempfile.TemporaryDirectory() as work:
        # The web runtime's notice names the files of each zip that carry it.
        windows_license = license_text(work, "windows.txt", "fdlibm.txt", "mingw-w64.txt",
                                       "emscripten.txt=ringzoom.html")
        dos_license = license_text(work, "dos.txt", "fdlibm.txt")
        web_license = license_text(work, "web.txt", "fdlibm.txt",
                                   "emscripten.txt=ringzoom.html, ringzoom.js and ringzoom.wasm")

    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    names = []

    def archive(name, entries):
        write_zip(os.path.join(out, name), entries, when)
        names.append(name)

    archive(f"ringzoom-{version}-windows.zip", [
        ("ringzoom.exe", read(os.path.join(windows, "ringzoom.exe")), True),
        ("ringzoom.scr", read(os.path.join(windows, "ringzoom.scr")), True),
        ("ringzoom.com", read(os.path.join(windows, "ringzoom.com")), True),
        ("ringzoom.html", one_file, False),
        ("README.txt", readme("README-windows.txt", version), False),
        ("LICENSE.txt", windows_license, False),
    ])
    archive(f"ringzoom-{version}-dos.zip", [
        ("RINGZOOM.EXE", read(os.path.join(dos, "RINGZOOM.EXE")), True),
        ("README.TXT", readme("README-dos.txt", version), False),
        ("LICENSE.TXT", dos_license, False),
    ])
    page = sorted(n for n in os.listdir(web) if os.path.isfile(os.path.join(web, n)))
    archive(f"ringzoom-{version}-web.zip",
            [(n, read(os.path.join(web, n)), False) for n in page] + [("LICENSE.txt", web_license, False)])

    with open(os.path.join(out, deb_name), "wb") as f:
        f.write(read(os.path.join(build, deb_name)))
    names.append(deb_name)

    source = f"ringzoom-{version}.tar.gz"
    source_tarball(os.path.join(out, source), version, when)
    names.append(source)

    with open(os.path.join(out, "SHA256SUMS"), "w", encoding="ascii", newline="\n") as f:
        for name in sorted(names):
            with open(os.path.join(out, name), "rb") as archive_file:
                f.write(f"{hashlib.sha256(archive_file.read()).hexdigest()}  {name}\n")
    for name in sorted(names) + ["SHA256SUMS"]:
        print(f"{os.path.join(out, name)}  {os.path.getsize(os.path.join(out, name)):,} bytes")


if __name__ == "__main__":
    main()
