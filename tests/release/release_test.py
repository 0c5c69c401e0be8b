#!/usr/bin/env python3
"""The release archives that `make release` writes, unpacked and checked
as the people who download them would use them.

  release_test.py RELEASE_DIR BUILD_DIR VERSION CAPTURE_TOOL FRAME_HASH_TOOL

- SHA256SUMS: exactly the five archives, and sha256sum -c agrees.
- Windows zip: its files at the top, the text files in CR LF, the README
  tells how to install the screen saver, LICENSE.txt holds every notice of
  what the programs carry and points at no file of the source tree; the
  programs are the ones the build's Wine tests ran, and from the unpacked
  folder ringzoom.exe and ringzoom.com say their version and ringzoom.scr
  answers a wrong argument, under Wine.
- DOS zip: 8.3 names in capitals, CR LF, and the unpacked RINGZOOM.EXE runs
  the demo in DOSBox with exact frames and ends with the credits.
- Web zip: the served page's folder with ringzoom.html and LICENSE.txt; the
  unpacked ringzoom.html plays from file:// (tests/web/one_file_test.mjs).
- The .deb: its name, version and architecture.
- The source tarball: everything under ringzoom-V/, the tracked files of
  HEAD and nothing else; unpacked, `make` builds it and its unit tests pass.
"""
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(HERE, "..", "win32"))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
from demo_facts import fail  # noqa: E402
from wine import make_prefix, one_server, wine_env  # noqa: E402
import release as release_script  # noqa: E402  (what the source is)

NOTICES = {  # who, for what, in the LICENSE of each zip
    "windows": ("the ringzoom developers", "Sun Microsystems", "Rich Felker", "mingw-w64 project",
                "The Emscripten Authors"),
    "dos": ("the ringzoom developers", "Sun Microsystems", "Rich Felker"),
    "web": ("the ringzoom developers", "Sun Microsystems", "Rich Felker", "The Emscripten Authors"),
}


def unpack(path, into):
    with zipfile.ZipFile(path) as z:
        if z.testzip() is not None:
            fail(f"{os.path.basename(path)}: a damaged entry")
        names = z.namelist()
        if any("/" in n or n.startswith(".") for n in names):
            fail(f"{os.path.basename(path)}: entries not at the top: {names}")
        z.extractall(into)
    return names


def check_text(path, must_say=()):
    with open(path, "rb") as f:
        body = f.read()
    name = os.path.basename(path)
    if b"\n" in body.replace(b"\r\n", b"") or not body.endswith(b"\r\n"):
        fail(f"{name}: lines that do not end in CR LF")
    text = body.decode("utf-8")
    for words in must_say:
        if words not in text:
            fail(f"{name} does not say {words!r}")
    return text


def check_license(path, kind, names):
    text = check_text(path, NOTICES[kind])
    for source_path in ("third_party", "COPYRIGHT.musl", "data/licenses", "@FILES@"):
        if source_path in text:
            fail(f"{kind} {os.path.basename(path)} cites {source_path}, which the zip does not have")
    # Each notice's "(in A, B and C)": files of this zip.
    for covered in re.findall(r"\(in ([^)]*)\)", text):
        for name in re.split(r", | and ", covered):
            if "." in name and name not in names:  # a file's name ("every ringzoom program" is none)
                fail(f"{kind} {os.path.basename(path)}: a notice covers {name}, which the zip does not have")


def same_file(a, b):
    with open(a, "rb") as x, open(b, "rb") as y:
        return x.read() == y.read()


def check_sums(release, version):
    wanted = {f"ringzoom-{version}-windows.zip", f"ringzoom-{version}-dos.zip", f"ringzoom-{version}-web.zip",
              f"ringzoom-{version}.tar.gz"}
    with open(os.path.join(release, "SHA256SUMS")) as f:
        listed = {line.split("  ", 1)[1].strip() for line in f if line.strip()}
    debs = {n for n in listed if re.fullmatch(rf"ringzoom_{re.escape(version)}_[a-z0-9]+\.deb", n)}
    if listed - debs != wanted or len(debs) != 1:
        fail(f"SHA256SUMS lists {sorted(listed)}")
    if set(os.listdir(release)) != listed | {"SHA256SUMS"}:
        fail(f"the release folder holds {sorted(os.listdir(release))}, SHA256SUMS {sorted(listed)}")
    r = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=release, capture_output=True, text=True)
    if r.returncode != 0:
        fail(f"sha256sum -c: {r.stdout}{r.stderr}")
    print(f"release: SHA256SUMS holds the {len(listed)} archives and agrees with them")
    return debs.pop()


def check_windows(release, build, version, work):
    folder = os.path.join(work, "windows")
    names = unpack(os.path.join(release, f"ringzoom-{version}-windows.zip"), folder)
    if names != ["ringzoom.exe", "ringzoom.scr", "ringzoom.com", "ringzoom.html", "README.txt", "LICENSE.txt"]:
        fail(f"the Windows zip holds {names}")
    check_text(os.path.join(folder, "README.txt"), (f"ringzoom {version}", "right-click ringzoom.scr",
                                                    '"Install"', "ringzoom.html"))
    check_license(os.path.join(folder, "LICENSE.txt"), "windows", names)
    for name in ("ringzoom.exe", "ringzoom.scr", "ringzoom.com"):
        if not same_file(os.path.join(folder, name), os.path.join(build, "windows", name)):
            fail(f"the Windows zip's {name} is not the one the build's Wine tests ran")
    if not same_file(os.path.join(folder, "ringzoom.html"), os.path.join(build, "web", "ringzoom.html")):
        fail("the Windows zip's ringzoom.html is not the web build's")
    env = wine_env(work)
    make_prefix(env)
    with one_server(env):
        for words, status, said in (
                (["ringzoom.exe", "--version"], 0, f"ringzoom {version}\r\n"),
                (["ringzoom.com", "--version"], 0, f"ringzoom {version}\r\n"),
                (["ringzoom.scr", "/x"], 2,
                 "ringzoom.scr: /x: not a screen saver's argument (/s to show it, /p HWND for a preview, "
                 "/c for its settings)\r\n")):
            r = subprocess.run(["wine", os.path.join(folder, words[0]), *words[1:]], env=env, cwd=folder,
                               capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
            if r.returncode != status or (r.stdout + r.stderr).decode(errors="replace") != said:
                fail(f"unpacked {' '.join(words)} under Wine: status {r.returncode}, {r.stdout + r.stderr!r}")
    print("release: the Windows zip unpacks to the programs, the one-file page, a README and every licence; "
          "they run under Wine")


def check_dos(release, version, work, capture_tool, hash_tool):
    folder = os.path.join(work, "dos")
    names = unpack(os.path.join(release, f"ringzoom-{version}-dos.zip"), folder)
    if names != ["RINGZOOM.EXE", "README.TXT", "LICENSE.TXT"]:
        fail(f"the DOS zip holds {names}")
    for name in names:
        stem, _, extension = name.partition(".")
        if not (1 <= len(stem) <= 8 and len(extension) <= 3 and name == name.upper()):
            fail(f"{name} is not an 8.3 name in capitals")
    check_text(os.path.join(folder, "README.TXT"), (f"RINGZOOM {version}", "387", "VGA", "RINGZOOM", "dosbox"))
    check_license(os.path.join(folder, "LICENSE.TXT"), "dos", names)
    subprocess.run([sys.executable, os.path.join(HERE, "..", "dos", "dos_e2e.py"), folder, capture_tool, hash_tool,
                    "demo"], check=True, timeout=300)
    print("release: the DOS zip unpacks to RINGZOOM.EXE, README.TXT and LICENSE.TXT; the demo runs in DOSBox")


def check_web(release, build, version, work, capture_tool):
    folder = os.path.join(work, "web")
    names = unpack(os.path.join(release, f"ringzoom-{version}-web.zip"), folder)
    page = sorted(n for n in os.listdir(os.path.join(build, "web")))
    if sorted(names) != sorted(page + ["LICENSE.txt"]) or "ringzoom.html" not in names:
        fail(f"the web zip holds {sorted(names)}, the page's folder {page}")
    check_license(os.path.join(folder, "LICENSE.txt"), "web", names)
    subprocess.run(["node", os.path.join(HERE, "..", "web", "one_file_test.mjs"), folder, capture_tool], check=True,
                   timeout=300)
    print("release: the web zip unpacks to the page's folder; its ringzoom.html plays from file://")


def check_deb(release, deb, version):
    path = os.path.join(release, deb)
    fields = {f: subprocess.run(["dpkg-deb", "-f", path, f], capture_output=True, text=True, check=True).stdout.strip()
              for f in ("Package", "Version", "Architecture")}
    if fields["Package"] != "ringzoom" or fields["Version"] != version or not deb.endswith(f"_{fields['Architecture']}.deb"):
        fail(f"{deb}: {fields}")
    print(f"release: {deb} is ringzoom {version} for {fields['Architecture']}")


def check_source(release, version, work):
    path = os.path.join(release, f"ringzoom-{version}.tar.gz")
    prefix = f"ringzoom-{version}/"
    with tarfile.open(path) as tar:
        members = tar.getmembers()
        outside = [m.name for m in members if not (m.name + "/").startswith(prefix)]
        if outside:
            fail(f"the source tarball has entries outside {prefix}: {outside[:5]}")
        files = {m.name[len(prefix):] for m in members if m.isfile() or m.issym()}
        tracked = set(release_script.source_files())
        if files != tracked:
            fail(f"the source tarball differs from the source: {sorted(files ^ tracked)[:8]}")
    subprocess.run(["tar", "-xzf", path, "-C", work], check=True)
    source = os.path.join(work, prefix)
    build = subprocess.run(["make", "-C", source, f"JOBS={os.cpu_count() or 2}"], capture_output=True, text=True)
    if build.returncode != 0:
        fail(f"make in the unpacked source failed:\n{(build.stdout + build.stderr)[-3000:]}")
    tests = subprocess.run([os.path.join(source, "build", "tests", "ringzoom_unit_tests"), "--gtest_brief=1"],
                           capture_output=True, text=True, timeout=900)
    if tests.returncode != 0:
        fail(f"the unpacked source's unit tests failed:\n{tests.stdout[-3000:]}")
    # A release made there (no .git, a build folder beside the source) packs
    # the same files again.
    again = os.path.join(work, "again.tar.gz")
    packed = subprocess.run([sys.executable, "-c", "import sys, release; release.source_tarball(sys.argv[1], sys.argv[2], "
                             "release.release_time())", again, version], cwd=os.path.join(source, "scripts"),
                            capture_output=True, text=True)
    if packed.returncode != 0:
        fail(f"the source tarball made in the unpacked source: {packed.stderr}")
    with tarfile.open(again) as tar:
        repacked = {m.name[len(prefix):] for m in tar.getmembers() if m.isfile() or m.issym()}
    if repacked != files:
        fail(f"the source tarball made again from the unpacked one differs: {sorted(repacked ^ files)[:8]}")
    print(f"release: the source tarball is HEAD under {prefix}; make builds it, its unit tests pass, and it packs "
          "itself again")


def main():
    release, build, version, capture_tool, hash_tool = sys.argv[1:6]
    work = tempfile.mkdtemp(prefix="ringzoom-release-")
    try:
        deb = check_sums(release, version)
        check_deb(release, deb, version)
        check_windows(release, build, version, work)
        check_dos(release, version, work, capture_tool, hash_tool)
        check_web(release, build, version, work, capture_tool)
        check_source(release, version, work)
    finally:
        subprocess.run(["wineserver", "-k"], env=wine_env(work), capture_output=True)
        shutil.rmtree(work, ignore_errors=True)
    print("release archives: ok")


if __name__ == "__main__":
    main()
