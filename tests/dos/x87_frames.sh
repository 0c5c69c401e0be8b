#!/bin/sh
# The DOS program's own objects, run on this machine's x87 (Linux/i386, the
# control word at 027Fh as the DOS start-up sets it), give the native
# build's frames: all three stages of frames 1-300 and the late windows;
# and its effects (the scalar kernels, their 386 loops) the native ones over
# inputs off the motion path.
#   x87_frames.sh NATIVE_HASH_TOOL X87_HASH_TOOL
set -eu
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# same NATIVE X87 OPTION WHAT: both tools print the same for OPTION, else the first difference.
same() {
  "$1" "$3" >"$dir/native$3"
  "$2" "$3" >"$dir/x87$3"
  if ! cmp -s "$dir/native$3" "$dir/x87$3"; then
    echo "FAIL: the x87 build's $4 differ from the native ones; first difference:"
    diff "$dir/native$3" "$dir/x87$3" | head -4
    exit 1
  fi
}
same "$1" "$2" --dos-plan "frames (frame rings rotozoom shown)"
echo "x87: $(wc -l <"$dir/native--dos-plan") frames identical to the native build (all three stages)"
same "$1" "$2" --odd-inputs "effects off the motion path"
echo "x87: the ring field and the rotozoomer identical to the native build for $(wc -l <"$dir/native--odd-inputs") inputs off the motion path"
