#!/bin/sh
# Several glowhost processes on one shot and one output folder at once, as a
# resubmitted array overlapping a running one: with and without
# --skip-existing, all exit 0, every frame's files are byte for byte those of
# a single run, and no temporary is left. The first round writes into an
# empty folder, the later ones replace what the others have just written.
# GLOWHOST: the command that runs glowhost.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

shot() {
    folder=$1
    shift
    $GLOWHOST render --demo --size 320x180 --frames 1-40 --quiet \
        --out "$folder/f.####.tif" --before "$folder/b.####.png" "$@"
}

mkdir "$work/single" "$work/shared"
shot "$work/single" >"$work/single.txt" 2>&1 || fail "a single run: $(cat "$work/single.txt")"

for round in 1 2 3 4; do
    shot "$work/shared" >"$work/a.txt" 2>&1 &
    a=$!
    shot "$work/shared" --skip-existing >"$work/b.txt" 2>&1 &
    b=$!
    shot "$work/shared" --jobs 1 >"$work/c.txt" 2>&1 &
    c=$!
    shot "$work/shared" --jobs 2 >"$work/d.txt" 2>&1 &
    d=$!
    for run in a b c d; do
        eval "pid=\$$run"
        wait "$pid"
        code=$?
        [ "$code" -eq 0 ] || fail "round $round, process $run: exit $code: $(grep -v ': done in \|: skipped, ' "$work/$run.txt")"
    done
    for file in "$work/single"/*; do
        name=$(basename "$file")
        cmp -s "$file" "$work/shared/$name" || fail "round $round: $name differs from a single run's"
    done
    leftovers=$(ls -a "$work/shared" | grep '\.partial-')
    [ -z "$leftovers" ] || fail "round $round left temporaries: $leftovers"
done

[ "$failures" -eq 0 ] && echo "all rounds passed"
[ "$failures" -eq 0 ]
