#!/bin/bash
# The long-render recipe of docs/capture.md, as it stands there, run here
# with GNU parallel (four chunks of 50 frames, local jobs), and the Slurm
# script's steps run as its job array would run them: joined Y4M and raw
# equal one run's bytes; the joined MP4 has every frame, each on its time,
# decodes cleanly and is close to one run's MP4.
#
#   chunked_render_test.sh SOURCE_DIR CAPTURE_BINARY
set -eu
top=$1 capture=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir "$dir/bin"
ln -s "$(realpath "$capture")" "$dir/bin/ringzoom-capture"
export PATH="$dir/bin:$PATH"
frames=200 chunk=50

# A joined MP4 against one run's: every frame, each 1796 units (1/125875 s)
# after the one before, decoded without an error, and close.
check_mp4() {
  local joined=$1 one=$2 what=$3 count steps errors psnr
  count=$(ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$joined")
  [ "$count" = "$frames" ] || fail "$what: $count frames joined, not $frames"
  steps=$(ffprobe -v error -show_entries packet=pts -of csv=p=0 "$joined" | sort -n |
          awk 'NR > 1 {print $1 - p} {p = $1}' | sort -u)
  [ "$steps" = 1796 ] || fail "$what: the frames are not each 1796 units after the one before: $(echo $steps)"
  errors=$(ffmpeg -v error -i "$joined" -f null - 2>&1)
  [ -z "$errors" ] || fail "$what: decoding the joined video: $errors"
  psnr=$(ffmpeg -i "$joined" -i "$one" -lavfi psnr -f null - 2>&1 | sed -n 's/.*PSNR.* average:\([0-9.inf]*\).*/\1/p')
  awk -v p="$psnr" 'BEGIN {exit !(p == "inf" || p + 0 >= 35)}' || fail "$what: the joined chunks are $psnr dB from one run's"
}

# The recipe: the first sh block under its heading, its sizes made small.
recipe=$(awk '/^### Long renders in chunks/ {on = 1} on && /^```sh$/ {code = 1; next}
              code && /^```$/ {exit} code {print}' "$top/docs/capture.md")
echo "$recipe" | grep -q '^frames=' || fail "no recipe in docs/capture.md"

for format in y4m raw mp4; do
  work="$dir/$format"
  mkdir "$work"
  (cd "$work" && bash -eu -c "$(echo "$recipe" | sed "s/^frames=.*/frames=$frames chunk=$chunk format=$format/")") ||
    fail "the recipe failed for $format"
  [ "$(ls "$work"/part-*."$format" | wc -l)" -eq 4 ] || fail "$format: not four chunks"
  "$capture" -o "$work/one.$format" -n "$frames"
  if [ "$format" != mp4 ]; then
    cmp -s "$work/whole.$format" "$work/one.$format" || fail "$format: the joined chunks are not one run's bytes"
    continue
  fi
  check_mp4 "$work/whole.mp4" "$work/one.mp4" recipe
done

# The Slurm script: each array task, then the join.
for format in y4m mp4; do
  work="$dir/slurm-$format"
  mkdir "$work"
  for task in 1 2 3 4; do
    SLURM_ARRAY_TASK_ID=$task SLURM_CPUS_PER_TASK=2 CHUNK=$chunk FORMAT=$format OUT=$work \
      bash "$top/scripts/render-chunks.slurm" || fail "render-chunks.slurm task $task ($format)"
  done
  FORMAT=$format OUT=$work bash "$top/scripts/render-chunks.slurm" join 4 || fail "render-chunks.slurm join ($format)"
  if [ "$format" = y4m ]; then
    cmp -s "$work/whole.y4m" "$dir/y4m/one.y4m" || fail "slurm: the joined Y4M is not one run's bytes"
  else
    check_mp4 "$work/whole.mp4" "$dir/mp4/one.mp4" slurm
  fi
done
SLURM_ARRAY_TASK_ID= bash "$top/scripts/render-chunks.slurm" 2>/dev/null && fail "a task outside an array ran"
echo "chunked render test: ok"
