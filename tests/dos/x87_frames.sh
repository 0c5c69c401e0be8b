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
"$1" --dos-plan >"$dir/native"
"$2" --dos-plan >"$dir/x87"
if ! cmp -s "$dir/native" "$dir/x87"; then
  echo "FAIL: the x87 frames differ from the native ones; first difference (frame rings rotozoom shown):"
  diff "$dir/native" "$dir/x87" | head -4
  exit 1
fi
echo "x87: $(wc -l <"$dir/native") frames identical to the native build (all three stages)"
"$1" --odd-inputs >"$dir/native-odd"
"$2" --odd-inputs >"$dir/x87-odd"
if ! cmp -s "$dir/native-odd" "$dir/x87-odd"; then
  echo "FAIL: the x87 build's effects differ from the native ones off the motion path; first difference:"
  diff "$dir/native-odd" "$dir/x87-odd" | head -4
  exit 1
fi
echo "x87: the ring field and the rotozoomer identical to the native build for $(wc -l <"$dir/native-odd") inputs off the motion path"
