#!/usr/bin/env python3
"""The AArch64 build against this machine's x86-64 build: the same bits.

  arm64_check.py ARM64_BUILD NATIVE_BUILD VERSION

The AArch64 programs run under qemu-user (`qemu-aarch64 -L /`: the
multiarch :arm64 libraries and loader live on this same root).
  - The capture tool's frames, byte for byte, of every stage (shown, rings,
    rotozoom): frames 1-3000, and 30 frames from each late start, K = 10^6,
    the frame where the phase stops growing (24,935,271) and 10^9.
  - frame-hashes --odd-inputs: both effects over inputs off the motion path.
  - The machine code: no fused multiply-add in the demo's own objects. Every
    AArch64 processor has one and GCC fuses a * b + c into it unless told not
    to; a build that lost -ffp-contract=off shows them here (fdlibm's sine
    alone has nine).
  - The arm64 .deb: lintian-clean, and `dpkg -c` lists the same files, with
    the same modes, as the amd64 one.
"""
import concurrent.futures
import hashlib
import os
import re
import subprocess
import sys

EMULATOR = ["qemu-aarch64", "-L", "/"]
STAGES = ("shown", "rings", "rotozoom")
WINDOWS = ((1, 3000), (10**6, 30), (24935271, 30), (10**9, 30))
FUSED = re.compile(r"\s(fmadd|fmsub|fnmadd|fnmsub|fmla|fmls)\s")

failures = []


def fail(message):
    print(f"arm64 check: FAIL: {message}", flush=True)
    failures.append(message)


def stream_hash(command):
    """The SHA-256 of what `command` writes, read as it comes."""
    digest, size = hashlib.sha256(), 0
    with subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE) as process:
        for chunk in iter(lambda: process.stdout.read(1 << 20), b""):
            digest.update(chunk)
            size += len(chunk)
        err = process.stderr.read()
    if process.returncode != 0:
        raise RuntimeError(f"{' '.join(command)}: status {process.returncode}: {err.decode(errors='replace')}")
    return digest.hexdigest(), size


def frames(arm64, native, stage, start, count):
    args = ["-o", "-", "-f", "raw", "--stage", stage, "--start", str(start), "-n", str(count), "-j", "2"]
    theirs = stream_hash(EMULATOR + [os.path.join(arm64, "ringzoom-capture")] + args)
    ours = stream_hash([os.path.join(native, "ringzoom-capture")] + args)
    return stage, start, count, theirs, ours


def check_frames(arm64, native):
    cases = [(stage, start, count) for stage in STAGES for start, count in WINDOWS]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(2, (os.cpu_count() or 2) // 2)) as pool:
        for stage, start, count, theirs, ours in pool.map(lambda case: frames(arm64, native, *case), cases):
            if theirs[1] != count * 64000:
                fail(f"{stage} frames {start}+{count}: the AArch64 build wrote {theirs[1]} bytes")
            elif theirs != ours:
                fail(f"{stage} frames {start} to {start + count - 1} differ from the x86-64 build's")
    print(f"arm64 check: frames of {', '.join(STAGES)} at "
          f"{', '.join(f'{s}+{n}' for s, n in WINDOWS)}: compared", flush=True)


def check_odd_inputs(arm64, native):
    tool = os.path.join("tests", "ringzoom-frame-hashes")
    theirs = subprocess.run(EMULATOR + [os.path.join(arm64, tool), "--odd-inputs"], capture_output=True, check=True)
    ours = subprocess.run([os.path.join(native, tool), "--odd-inputs"], capture_output=True, check=True)
    lines, their_lines = ours.stdout.count(b"\n"), theirs.stdout.count(b"\n")
    if lines < 100 or theirs.stdout != ours.stdout:
        fail(f"frame-hashes --odd-inputs: {their_lines} lines from AArch64, {lines} here, not the same")
    print(f"arm64 check: {lines} odd inputs: compared", flush=True)


def check_machine_code(arm64):
    libraries = [os.path.join(arm64, f"libringzoom_{name}.a") for name in ("core", "trig", "host")]
    listing = subprocess.run(["aarch64-linux-gnu-objdump", "-d", "--no-show-raw-insn"] + libraries,
                             capture_output=True, text=True, check=True).stdout
    instructions = sum(1 for line in listing.splitlines() if re.match(r"\s+[0-9a-f]+:\t", line))
    fused = [line.strip() for line in listing.splitlines() if FUSED.search(line)]
    if instructions < 1000:
        fail(f"only {instructions} instructions disassembled from {libraries}")
    if fused:
        fail(f"{len(fused)} fused multiply-adds in the demo's objects, e.g. {fused[0]}")
    print(f"arm64 check: {instructions} instructions of the core, the trig and the host layer: no fused "
          "multiply-add", flush=True)


# The folder of each architecture's own libraries (the capture tool's video
# module): the same place, named for its architecture.
MULTIARCH = re.compile(r"/lib/(x86_64|aarch64)-linux-gnu/")


def package_listing(deb):
    """(mode, path) for each entry of the package, as dpkg -c shows it, the
    multiarch folder's name the same for every architecture."""
    out = subprocess.run(["dpkg", "-c", deb], capture_output=True, text=True, check=True).stdout
    return sorted((fields[0], MULTIARCH.sub("/lib/TRIPLET/", fields[5]))
                  for fields in (line.split(None, 5) for line in out.splitlines()))


def check_package(arm64, native, version):
    ours, theirs = (os.path.join(folder, f"ringzoom_{version}_{arch}.deb")
                    for folder, arch in ((native, "amd64"), (arm64, "arm64")))
    for deb in (ours, theirs):
        if not os.path.exists(deb):
            fail(f"{deb} is missing (make deb, make deb ARCH=arm64)")
            return
    architecture = subprocess.run(["dpkg-deb", "-f", theirs, "Architecture"], capture_output=True, text=True,
                                  check=True).stdout.strip()
    before = len(failures)
    if architecture != "arm64":
        fail(f"the arm64 package says Architecture: {architecture}")
    if package_listing(theirs) != package_listing(ours):
        only = set(package_listing(theirs)) ^ set(package_listing(ours))
        fail(f"the arm64 and amd64 packages hold different files: {sorted(only)[:6]}")
    report = subprocess.run(["lintian", "--tag-display-limit", "0", theirs], capture_output=True, text=True).stdout
    problems = [line for line in report.splitlines() if line.startswith(("E:", "W:"))]
    if problems:
        fail(f"lintian on the arm64 package: {problems}")
    described = subprocess.run(["file", "-L", os.path.join(arm64, "ringzoom")], capture_output=True,
                               text=True).stdout
    if "aarch64" not in described:
        fail(f"the arm64 build's ringzoom is not an AArch64 program: {described.strip()}")
    if len(failures) > before:
        return
    print(f"arm64 check: {os.path.basename(theirs)}: lintian-clean, the same {len(package_listing(ours))} "
          "entries as the amd64 package", flush=True)


def main():
    arm64, native, version = sys.argv[1:4]
    check_machine_code(arm64)
    check_odd_inputs(arm64, native)
    check_frames(arm64, native)
    check_package(arm64, native, version)
    if failures:
        sys.exit(1)
    print("arm64 check: the AArch64 build gives the same bits")


if __name__ == "__main__":
    main()
