#!/bin/sh
# glowhost writing into a small tmpfs that fills up: every output kind ends
# with exit 3 and "disk full writing '<path>'", the file already in place is
# left byte for byte, and no temporary is left behind. A sequence into the
# full folder fails the frames that do not fit, and --skip-existing renders
# exactly those once there is room again.
# GLOWHOST: the command that runs glowhost. Exit 77 (skipped) where this
# machine does not let the test mount a tmpfs.
set -u
work=$(mktemp -d)
disk=$work/disk
mkdir "$disk"
cleanup() {
    umount "$disk" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
if ! mount -t tmpfs -o size=4m tmpfs "$disk" 2>/dev/null; then
    echo "cannot mount a tmpfs here: skipped"
    exit 77
fi

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# Runs glowhost: its exit code in $code, its output (with plain line ends:
# the console's are Windows ones) in out.txt and err.txt.
run() {
    $GLOWHOST "$@" >"$work/out.raw" 2>"$work/err.raw"
    code=$?
    tr -d '\r' <"$work/out.raw" >"$work/out.txt"
    tr -d '\r' <"$work/err.raw" >"$work/err.txt"
}

# Fills the disk, then frees `$1` KiB of it.
fill_leaving() {
    rm -f "$disk/filler"
    dd if=/dev/zero of="$disk/filler" bs=64k 2>/dev/null
    [ "$1" -gt 0 ] && truncate -s "-${1}K" "$disk/filler"
    sync
}

no_temporaries() {
    leftovers=$(ls -a "$disk" | grep '\.partial-')
    [ -z "$leftovers" ] || fail "$1 left temporaries: $leftovers"
}

# expect_disk_full WHAT FILE COMMAND...: exit 3, the one line, FILE as it was.
expect_disk_full() {
    what=$1
    file=$2
    shift 2
    cp "$file" "$work/before"
    run "$@"
    [ "$code" -eq 3 ] || fail "$what: exit $code, not 3"
    grep -qx "glowhost: disk full writing '$file'" "$work/err.txt" ||
        fail "$what: no 'disk full' line: $(cat "$work/err.txt")"
    cmp -s "$file" "$work/before" || fail "$what: the file in place was changed"
    no_temporaries "$what"
}

# Good outputs in place first.
run render --demo --size 64x36 --quiet --out "$disk/frame.tif"
[ "$code" -eq 0 ] || fail "a TIFF in place: $(cat "$work/err.txt")"
run render --demo --size 64x36 --quiet --out "$disk/view.png"
[ "$code" -eq 0 ] || fail "a PNG in place: $(cat "$work/err.txt")"
run settings --out "$disk/look.bin"
[ "$code" -eq 0 ] || fail "a settings block in place: $(cat "$work/err.txt")"

# A 1080p TIFF (16 MB) with 256 KiB free: the write runs out part way.
fill_leaving 256
expect_disk_full "1080p TIFF" "$disk/frame.tif" \
    render --demo --size 1920x1080 --quiet --out "$disk/frame.tif"
# The same with the frame's other outputs beside it.
expect_disk_full "TIFF with --before and --glow-only" "$disk/frame.tif" \
    render --demo --size 1920x1080 --quiet --out "$disk/frame.tif" \
    --before "$disk/before.tif" --glow-only "$disk/glow.tif"
[ ! -e "$disk/before.tif" ] && [ ! -e "$disk/glow.tif" ] || fail "a file of a failed frame was written"

# Nothing free at all.
fill_leaving 0
expect_disk_full "1080p PNG" "$disk/view.png" \
    render --demo --size 1920x1080 --quiet --out "$disk/view.png"
expect_disk_full "settings block" "$disk/look.bin" settings birthSize=3 --out "$disk/look.bin"

# A sequence into a folder with room for two of five frames, one at a time.
rm -f "$disk/filler"
mkdir "$work/reference"
run render --demo --size 320x180 --frames 1-5 --quiet --out "$work/reference/f.####.tif"
[ "$code" -eq 0 ] || fail "a sequence with room: $(cat "$work/err.txt")"
frame_kib=$(( ($(stat -c %s "$work/reference/f.0001.tif") + 1023) / 1024 ))
fill_leaving $((frame_kib * 5 / 2))
run render --demo --size 320x180 --frames 1-5 --jobs 1 --quiet --out "$disk/f.####.tif"
[ "$code" -eq 3 ] || fail "sequence into a full folder: exit $code, not 3"
grep -q "frame 3: failed (exit 3) in .*: disk full writing '$disk/f.0003.tif'" "$work/out.txt" ||
    fail "sequence: frame 3 does not say disk full: $(cat "$work/out.txt")"
[ ! -e "$disk/f.0003.tif" ] || fail "sequence: frame 3 left a file"
no_temporaries "sequence"

rm -f "$disk/filler"
run render --demo --size 320x180 --frames 1-5 --jobs 1 --quiet --skip-existing \
    --out "$disk/f.####.tif"
[ "$code" -eq 0 ] || fail "--skip-existing after space was freed: exit $code"
grep -q ": 3 done, 2 skipped, 0 failed" "$work/out.txt" ||
    fail "--skip-existing did not render exactly the failed frames: $(cat "$work/out.txt")"
for frame in 1 2 3 4 5; do
    cmp -s "$disk/f.000$frame.tif" "$work/reference/f.000$frame.tif" ||
        fail "frame $frame differs from a run on a disk with room"
done
no_temporaries "--skip-existing"

[ "$failures" -eq 0 ] && echo "all cases passed"
[ "$failures" -eq 0 ]
