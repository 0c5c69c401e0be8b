#!/bin/bash
# A long ringzoom render on a Slurm cluster: each task of a job array
# renders one chunk of CHUNK frames, part-<task>.<FORMAT>; a last job joins
# them into whole.<FORMAT>, as one run would have written it (Y4M, raw) or
# without encoding again (MP4). ringzoom-capture (and for MP4 ffmpeg) on
# the nodes; OUT a folder they share.
#
#   array=$(sbatch --parsable --array=1-40 --export=ALL,CHUNK=7010,FORMAT=mp4 render-chunks.slurm)
#   sbatch --dependency=afterok:"$array" --export=ALL,FORMAT=mp4 render-chunks.slurm join 40
#
#SBATCH --job-name=ringzoom
#SBATCH --cpus-per-task=8
#SBATCH --output=ringzoom-%A_%a.log
set -eu
CHUNK=${CHUNK:-7010}        # frames a task: 100 s at 70.086 Hz
FORMAT=${FORMAT:-mp4}       # mp4, y4m or raw
OUT=${OUT:-.}
CAPTURE=${CAPTURE:-ringzoom-capture}

if [ "${1:-}" = join ]; then
  chunks=$2
  cd "$OUT"
  case "$FORMAT" in
    mp4)
      for i in $(seq 1 "$chunks"); do echo "file 'part-$i.mp4'"; done > parts.txt
      ffmpeg -v error -y -f concat -safe 0 -i parts.txt -c copy whole.mp4 ;;
    y4m)  # one stream header, then every chunk's frames
      { cat part-1.y4m; for i in $(seq 2 "$chunks"); do tail -n +2 "part-$i.y4m"; done; } > whole.y4m ;;
    raw)
      for i in $(seq 1 "$chunks"); do cat "part-$i.raw"; done > whole.raw ;;
    *) echo "render-chunks.slurm: FORMAT $FORMAT: not mp4, y4m or raw" >&2; exit 2 ;;
  esac
  exit 0
fi

task=${SLURM_ARRAY_TASK_ID:?run it as a job array: sbatch --array=1-N}
exec "$CAPTURE" -o "$OUT/part-$task.$FORMAT" --start $(( (task - 1) * CHUNK + 1 )) -n "$CHUNK" \
  -j "${SLURM_CPUS_PER_TASK:-1}"
