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
install writes nothing where DESTDIR is not a folder, or where a path it
would write through is a symbolic link that leads out of DESTDIR (said in
one line); where the install fails midway (a full disk), what it wrote is
removed again, and that is said in one line.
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
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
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


def leaving_link(destdir, files):
    """The first path below DESTDIR (a folder on the way to a file, or the
    file) that is a symbolic link leading out of DESTDIR, or None."""
    if not destdir:
        return None  # the system's own tree: its links are its own
    top = os.path.realpath(destdir)
    for file in files:
        path = destdir
        for part in [p for p in file.split("/") if p]:
            path = os.path.join(path, part)
            if os.path.islink(path):
                target = os.path.realpath(path)
                if target != top and not target.startswith(top + os.sep):
                    return path
            if not os.path.lexists(path):
                break
    return None


def undo(destdir, files, before, made):
    """What a failed install wrote: its files that were not there before or
    hold something else now, then the folders it made, if empty."""
    for file in files:
        path = destdir + file
        if os.path.lexists(path) and what_is_there(path) != before.get(file):
            try:
                os.unlink(path)
            except OSError:
                pass
    for folder in made:
        try:
            os.rmdir(destdir + folder)
        except OSError:
            pass


def install(build, destdir, prefix):
    prefix = os.path.normpath(prefix)
    if destdir and os.path.lexists(destdir) and not os.path.isdir(destdir):
        sys.exit(f"make install: DESTDIR={destdir} is not a folder: nothing installed")
    with tempfile.TemporaryDirectory() as scratch:
        files = installed_files(build, scratch, prefix)
    link = leaving_link(destdir, files)
    if link:
        sys.exit(f"make install: {link} is a link out of DESTDIR={destdir} (to {os.path.realpath(link)}): "
                 "nothing installed")
    made = [f for f in folders_of(files) if not os.path.isdir(destdir + f) and destdir + f != ""]
    before = {f: what_is_there(destdir + f) for f in files}
    try:
        files = installed_files(build, destdir, prefix)
    except (subprocess.CalledProcessError, OSError) as error:
        undo(destdir, files, before, made)
        why = error.strerror if isinstance(error, OSError) and error.strerror else "cmake --install failed"
        sys.exit(f"make install: cannot install into {destdir + prefix or '/'} ({why}; a full disk, or no "
                 "permission?): what it had written is removed again")
    entries = [{"path": f, "folder": os.path.realpath(os.path.dirname(destdir + f)), "holds": what_is_there(destdir + f)}
               for f in files]
    folders = [{"path": f, "real": os.path.realpath(destdir + f)} for f in made]
    try:
        with open(record_path(build), "w") as f:
            json.dump({"destdir": destdir, "prefix": prefix, "files": entries, "folders": folders}, f, indent=1)
    except OSError as error:
        undo(destdir, files, before, made)
        sys.exit(f"make install: cannot write the install record {record_path(build)} ({error.strerror}): what it "
                 "had installed is removed again")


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
    top = os.path.realpath(record["destdir"]) if record["destdir"] else None
    for entry in record["files"]:
        if top and entry["folder"] != top and not entry["folder"].startswith(top + os.sep):
            left.append(f"{record['destdir'] + entry['path']} (recorded out of DESTDIR, in {entry['folder']})")
            continue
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
