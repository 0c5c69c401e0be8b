#!/bin/sh
# scripts/ensure-packages against a scripted dpkg and apt-get (on PATH, in a
# folder of the test's own; the machine's own are never called): nothing is
# run when every package is there; a missing one is installed with
# --no-remove, waiting for the dpkg lock; a busy one (another install's,
# unpacked or half-configured) is waited for, not installed again, while
# the lock is held; an install that would remove a package the machine has
# is refused in words, and nothing is installed.
#   ensure_packages_test.sh
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
holder=""
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir "$dir/bin"
# dpkg-query -W -f='${Status}' PKG: the line of PKG in $dir/status.
cat >"$dir/bin/dpkg-query" <<'SH'
#!/bin/sh
for last; do :; done
line=$(grep "^$last=" "$STUB_DIR/status" | cut -d= -f2-)
[ -n "$line" ] || exit 1
printf '%s' "$line"
SH
cat >"$dir/bin/dpkg" <<'SH'
#!/bin/sh
case "$1" in --print-architecture) echo amd64 ;; --print-foreign-architectures) ;; esac
SH
# apt-get: each call a line in $dir/calls; a simulation prints $dir/removes.
cat >"$dir/bin/apt-get" <<'SH'
#!/bin/sh
echo "$*" >>"$STUB_DIR/calls"
case " $* " in *" -s "*) [ -f "$STUB_DIR/removes" ] && cat "$STUB_DIR/removes" ;; esac
exit 0
SH
cat >"$dir/bin/id" <<'SH'
#!/bin/sh
echo 0
SH
chmod +x "$dir/bin/"*
: >"$dir/lock"
export STUB_DIR="$dir" RINGZOOM_DPKG_LOCK="$dir/lock" RINGZOOM_LOCK_WAIT=60 PATH="$dir/bin:$PATH"

run() {  # run NAME PKG...: ensure-packages, its output in $dir/out, its status in $status
  : >"$dir/calls"
  set +e
  "$top/scripts/ensure-packages" "$@" >"$dir/out" 2>&1
  status=$?
  set -e
}

# Every package there: apt-get is never called.
printf 'a=install ok installed\nb=install ok installed\n' >"$dir/status"
run a b
[ "$status" -eq 0 ] && [ ! -s "$dir/calls" ] || fail "all installed: status $status, apt-get called: $(cat "$dir/calls")"

# One missing: installed, never removing anything, waiting for the lock.
printf 'a=install ok installed\n' >"$dir/status"
run a b
[ "$status" -eq 0 ] || fail "one missing: status $status: $(cat "$dir/out")"
grep -q -- "-o DPkg::Lock::Timeout=60 install -y -qq --no-remove --no-install-recommends b$" "$dir/calls" ||
  fail "one missing: not installed with --no-remove and the lock's patience: $(cat "$dir/calls")"
grep -q "update" "$dir/calls" || fail "one missing: no update first"

# Busy while another install holds the lock: waited for, then there.
printf 'a=install ok unpacked\n' >"$dir/status"
python3 -c '
import fcntl, sys, time, os
lock = open(sys.argv[1], "r+b")
fcntl.lockf(lock, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(3)
with open(sys.argv[3], "w") as status:
    status.write("a=install ok installed\n")
time.sleep(60)' "$dir/lock" "$dir/held" "$dir/status" &
holder=$!
while [ ! -e "$dir/held" ]; do sleep 0.1; done
run a
kill "$holder"; wait "$holder" 2>/dev/null || true; holder=""
[ "$status" -eq 0 ] && [ ! -s "$dir/calls" ] || fail "busy: status $status, apt-get called: $(cat "$dir/calls")"
grep -q "Waiting for another package install to finish (a)" "$dir/out" || fail "busy: nothing said: $(cat "$dir/out")"

# Left half-configured, with nobody at work on it: installed (configured) now.
printf 'a=install ok half-configured\n' >"$dir/status"
run a
[ "$status" -eq 0 ] && grep -q -- "--no-remove --no-install-recommends a$" "$dir/calls" ||
  fail "left half-configured: status $status, calls: $(cat "$dir/calls")"

# An install that would remove what the machine has: refused, said, not done.
printf 'a=install ok installed\n' >"$dir/status"
printf 'Remv gcc-multilib [4:12.2.0-3]\nRemv g++-multilib [4:12.2.0-3]\nInst b (1 Debian)\n' >"$dir/removes"
run a b
[ "$status" -eq 1 ] || fail "a removal: status $status"
grep -q "installing b would remove gcc-multilib g++-multilib, which this machine has: not done." "$dir/out" ||
  fail "a removal: not said: $(cat "$dir/out")"
! grep -q -- " -y " "$dir/calls" || fail "a removal: installed anyway: $(cat "$dir/calls")"
echo "ensure-packages: ok"
