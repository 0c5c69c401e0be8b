#!/usr/bin/env python3
"""make install and make uninstall, with a record of what the install did.

  install-record.py install BUILD_DIR DESTDIR PREFIX
  install-record.py uninstall BUILD_DIR [DESTDIR|-] [PREFIX|-]

install runs `cmake --install` into DESTDIR + PREFIX and writes
BUILD_DIR/install-record.json: the DESTDIR and PREFIX; each file (CMake's
manifest) with the folder it went into, as a path with no symbolic link in
it, and what it holds (a SHA-256, or a link's target); and the folders the
install made (those that were not there before, DESTDIR too; found by a
first install into a scratch folder).
uninstall removes those files and, deepest first, those folders if they
are empty, then the record. It reaches each through its recorded folder
without following any symbolic link, so a folder replaced by a link to
another place since is left alone, and it removes only a file that still
holds what the install put there. Given a DESTDIR or PREFIX ("-": not given)
that is not the one recorded, it removes nothing and says so in one line:
the record, not the command line, says where the install went.
"""
import hashlib
import json
import os
import stat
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


def what_is_there(path):
    """A file's kind and content: ("link", target), ("file", SHA-256), or None."""
    try:
        if os.path.islink(path):
            return ["link", os.readlink(path)]
        with open(path, "rb") as f:
            return ["file", hashlib.sha256(f.read()).hexdigest()]
    except OSError:
        return None


def install(build, destdir, prefix):
    prefix = os.path.normpath(prefix)
    with tempfile.TemporaryDirectory() as scratch:
        files = installed_files(build, scratch, prefix)
    made = [f for f in folders_of(files) if not os.path.isdir(destdir + f) and destdir + f != ""]
    files = installed_files(build, destdir, prefix)
    entries = [{"path": f, "folder": os.path.realpath(os.path.dirname(destdir + f)), "holds": what_is_there(destdir + f)}
               for f in files]
    folders = [{"path": f, "real": os.path.realpath(destdir + f)} for f in made]
    with open(record_path(build), "w") as f:
        json.dump({"destdir": destdir, "prefix": prefix, "files": entries, "folders": folders}, f, indent=1)


def open_folder(real):
    """A descriptor of the folder at `real` (a path with no link in it),
    reached from / one name at a time without following a link; None where
    that is no longer a folder so reached."""
    fd = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
    try:
        for name in [part for part in real.split("/") if part]:
            nxt = os.open(name, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW, dir_fd=fd)
            os.close(fd)
            fd = nxt
    except OSError:
        os.close(fd)
        return None
    return fd


def remove_file(entry):
    """Removes the installed file if it is still there as installed; else
    says why not (None when it is simply gone)."""
    name = os.path.basename(entry["path"])
    folder = open_folder(entry["folder"])
    if folder is None:
        return "its folder is now a link, or under one" if os.path.lexists(entry["folder"]) else None
    try:
        try:
            st = os.stat(name, dir_fd=folder, follow_symlinks=False)
        except FileNotFoundError:
            return None
        kind, content = entry["holds"] or [None, None]
        if kind == "link" and stat.S_ISLNK(st.st_mode) and os.readlink(name, dir_fd=folder) == content:
            os.unlink(name, dir_fd=folder)
            return None
        if kind == "file" and stat.S_ISREG(st.st_mode):
            fd = os.open(name, os.O_RDONLY | os.O_NOFOLLOW, dir_fd=folder)
            with os.fdopen(fd, "rb") as f:
                same = hashlib.sha256(f.read()).hexdigest() == content
            if same:
                os.unlink(name, dir_fd=folder)
                return None
        return "it changed since the install"
    finally:
        os.close(folder)


def remove_folder(entry):
    """Removes a folder the install made if it is empty, reached without a link."""
    parent = open_folder(os.path.dirname(entry["real"]))
    if parent is None:
        return
    try:
        os.rmdir(os.path.basename(entry["real"]), dir_fd=parent)  # only if empty: what others put there stays
    except OSError:
        pass
    finally:
        os.close(parent)


def uninstall(build, destdir, prefix):
    try:
        with open(record_path(build)) as f:
            record = json.load(f)
    except FileNotFoundError:
        sys.exit(f"make uninstall: nothing installed from {build} (no install record)")
    if any(not isinstance(entry, dict) for entry in record["files"]):
        sys.exit(f"make uninstall: the install record in {build} is of an older make install, which kept too "
                 "little to remove files safely: run make install again first")
    asked = {"destdir": destdir, "prefix": os.path.normpath(prefix) if prefix != "-" else "-"}
    for key, value in asked.items():
        if value != "-" and value != record[key]:
            sys.exit(f"make uninstall: the install from {build} went to DESTDIR={record['destdir']!r} "
                     f"PREFIX={record['prefix']!r}, not {key.upper()}={value!r}: nothing removed")
    left = []
    for entry in record["files"]:
        why = remove_file(entry)
        if why:
            left.append(f"{record['destdir'] + entry['path']} ({why})")
    for entry in record["folders"]:
        remove_folder(entry)
    os.remove(record_path(build))
    if left:
        print(f"make uninstall: left {len(left)} not as installed: " + "; ".join(left))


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
