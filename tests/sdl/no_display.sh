#!/bin/sh
# Without a display (and with standard output not a terminal), ringzoom says
# so in one line on standard error and exits with status 1, printing nothing.
set -u
out=$(mktemp); err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY "$1" >"$out" 2>"$err" </dev/null
status=$?
fail() { echo "FAIL: $*"; echo "stderr:"; cat "$err"; exit 1; }
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
[ ! -s "$out" ] || fail "printed to standard output"
[ "$(wc -l <"$err")" -eq 1 ] || fail "expected exactly one line on standard error"
grep -q '^ringzoom: no display available (.\+)$' "$err" || fail "unexpected message"
echo "no display: ok"
