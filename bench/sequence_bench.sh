#!/usr/bin/env bash
# Frames per second of a 1920 x 1080 sequence at radius 20, rendered three
# ways in one run: one glowhost run per frame (as a shell loop would), one
# `--frames` run with one frame in flight, and one with a frame in flight per
# core. Checks that all three write the same bytes, then prints a table and
# what a 10,000-frame shot would take.
#
# usage: bench/sequence_bench.sh BUILD_DIR [FRAMES]   (BUILD_DIR: the Windows build)
# JOBS_ALL=N sets the frames in flight of the last way (default: one per core).
set -euo pipefail

build=$(cd "$1" && pwd)
frames=${2:-24}
here=$(cd "$(dirname "$0")/.." && pwd)
# The build's own Wine prefix, wherever this runs from.
export FLAREVANE_BUILD_DIR="$build"
glowhost() { "$here/cmake/wine-run" "$build/bin/glowhost.exe" "$@"; }
now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/loop" "$work/one" "$work/all"

echo "preparing $frames frames of 1920 x 1080 and a radius-20 settings block..."
glowhost render --demo --size 1920x1080 --frames "1-$frames" --out "Z:$work/in/demo.####.png" \
    --write-inputs "Z:$work/in/in.####" >/dev/null
glowhost settings birthSize=20 deathSize=20 --out "Z:$work/r20.bin" >/dev/null
inputs=(--settings "Z:$work/r20.bin")

start=$(now)
for ((f = 1; f <= frames; f++)); do
    n=$(printf %04d "$f")
    glowhost render "${inputs[@]}" --frame "Z:$work/in/in.$n.frame.tif" \
        --life "Z:$work/in/in.$n.life.png" --mtl "Z:$work/in/in.$n.mtl.png" \
        --out "Z:$work/loop/out.$n.tif" >/dev/null
done
loop=$(calc "$(now) - $start")

sequence() { # $1: folder, $2: jobs
    glowhost render "${inputs[@]}" --frames "1-$frames" --jobs "$2" \
        --frame "Z:$work/in/in.####.frame.tif" --life "Z:$work/in/in.####.life.png" \
        --mtl "Z:$work/in/in.####.mtl.png" --out "Z:$work/$1/out.####.tif" >/dev/null
}
start=$(now)
sequence one 1
one=$(calc "$(now) - $start")
cores=$(nproc)
start=$(now)
sequence all "${JOBS_ALL:-$cores}"
all=$(calc "$(now) - $start")

for ((f = 1; f <= frames; f++)); do
    n=$(printf %04d "$f")
    cmp -s "$work/loop/out.$n.tif" "$work/one/out.$n.tif" &&
        cmp -s "$work/loop/out.$n.tif" "$work/all/out.$n.tif" ||
        { echo "frame $f differs between the ways of running" >&2; exit 1; }
done

fps() { calc "$frames / $1"; }
ratio() { calc "$loop / $1"; }
hours() { calc "10000 / ($frames / $1) / 3600"; }
echo
echo "| Way of running | Frames/s | Over one run per frame | 10,000 frames on one machine |"
echo "|---|---|---|---|"
printf '| one glowhost run per frame | %s | 1.00 | %s h |\n' "$(fps "$loop")" "$(hours "$loop")"
printf '| --frames, --jobs 1 | %s | %s | %s h |\n' "$(fps "$one")" "$(ratio "$one")" "$(hours "$one")"
printf '| --frames, --jobs %s | %s | %s | %s h |\n' "${JOBS_ALL:-$cores}" "$(fps "$all")" "$(ratio "$all")" \
    "$(hours "$all")"
echo
echo "all $frames frames byte-identical across the three ways"
