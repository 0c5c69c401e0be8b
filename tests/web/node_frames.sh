#!/bin/sh
# The WebAssembly pipeline under Node gives the native build's frames: the
# hashes of all three stages of frames 1..N must be the same.
#   node_frames.sh NATIVE_HASH_TOOL WASM_HASH_TOOL.js [N]
set -eu
frames=${3:-3000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$1" "$frames" >"$dir/native"
node --no-experimental-fetch "$2" "$frames" >"$dir/wasm"
if ! cmp -s "$dir/native" "$dir/wasm"; then
  echo "FAIL: the WebAssembly frames differ from the native ones; first difference (frame rings rotozoom shown):"
  diff "$dir/native" "$dir/wasm" | head -4
  exit 1
fi
[ "$(wc -l <"$dir/native")" -eq "$frames" ] || { echo "FAIL: not $frames frames"; exit 1; }
echo "node: frames 1-$frames identical to the native build (all three stages)"
