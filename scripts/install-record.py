#!/usr/bin/env python3
"""make install and make uninstall, with a record of what the install did.

  install-record.py install BUILD_DIR DESTDIR PREFIX
  install-record.py uninstall BUILD_DIR [DESTDIR|-] [PREFIX|-]

install runs `cmake --install` into DESTDIR + PREFIX and writes
BUILD_DIR/install-record.json: the DESTDIR and PREFIX, the files (CMake's
manifest) and the folders the install made (those that were not there
before, DESTDIR too; found by a first install into a scratch folder).
uninstall removes those files and, deepest first, those folders if they
are empty, then the record. Given a DESTDIR or PREFIX ("-": not given) that
is not the one
recorded, it removes nothing and says so in one line: the record, not the
command line, says where the install went.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile


def record_path(build):
    return os.path.join(build, "install-record.json")


def installed_files(build, destdir, prefix):
    """What `cmake --install` writes into destdir + prefix: (files as the
    manifest names them, without destdir)."""
    env = dict(os.environ, DESTDIR=destdir)
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(build, "install_manifest.txt")) as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def folders_of(files):
    """Every folder above the files, deepest first; "" is DESTDIR itself."""
    folders = {""}
    for file in files:
        folder = os.path.dirname(file)
        while folder not in ("/", ""):
            folders.add(folder)
            folder = os.path.dirname(folder)
    return sorted(folders, key=lambda f: (-f.count("/") - (f != ""), f))


def install(build, destdir, prefix):
    prefix = os.path.normpath(prefix)
    with tempfile.TemporaryDirectory() as scratch:
        files = installed_files(build, scratch, prefix)
    made = [f for f in folders_of(files) if not os.path.isdir(destdir + f) and destdir + f != ""]
    files = installed_files(build, destdir, prefix)
    with open(record_path(build), "w") as f:
        json.dump({"destdir": destdir, "prefix": prefix, "files": files, "folders": made}, f, indent=1)


def uninstall(build, destdir, prefix):
    try:
        with open(record_path(build)) as f:
            record = json.load(f)
    except FileNotFoundError:
        sys.exit(f"make uninstall: nothing installed from {build} (no install record)")
    asked = {"destdir": destdir, "prefix": os.path.normpath(prefix) if prefix != "-" else "-"}
    for key, value in asked.items():
        if value != "-" and value != record[key]:
            sys.exit(f"make uninstall: the install from {build} went to DESTDIR={record['destdir']!r} "
                     f"PREFIX={record['prefix']!r}, not {key.upper()}={value!r}: nothing removed")
    root = record["destdir"]
    for file in record["files"]:
        path = root + file
        if os.path.islink(path) or os.path.isfile(path):
            os.remove(path)
    for folder in record["folders"]:
        try:
            os.rmdir(root + folder)  # only if empty: what others put there stays
        except OSError:
            pass
    os.remove(record_path(build))


def main():
    action, build = sys.argv[1], sys.argv[2]
    if action == "install":
        install(build, sys.argv[3], sys.argv[4])
    else:
        uninstall(build, sys.argv[3] if len(sys.argv) > 3 else "-", sys.argv[4] if len(sys.argv) > 4 else "-")


if __name__ == "__main__":
    if shutil.which("cmake") is None:
        sys.exit("install-record.py: cmake not found")
    main()
