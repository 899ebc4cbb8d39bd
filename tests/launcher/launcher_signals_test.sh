#!/bin/sh
# bin/glowhost, the launcher, as scripts and schedulers use it:
#
# - TERM, HUP or INT sent to it while it renders a --frames sequence ends the
#   run as Ctrl+C does: exit 143, 129 or 130, a line on stderr for TERM and
#   HUP, no .partial-* file left, and every output that exists complete (equal
#   to the same frame of a run left alone).
# - `out=$(glowhost info 2>&1)` returns while Wine's background processes
#   still run: they do not hold the caller's pipe.
#
#   FLAREVANE_BUILD_DIR=$PWD/build/windows sh tests/launcher/launcher_signals_test.sh
#
# Exit 77 (skipped) when another program keeps the build's Wine server busy.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
launcher=$repo/bin/glowhost
runner=$repo/cmake/wine-run
: "${FLAREVANE_BUILD_DIR:?set FLAREVANE_BUILD_DIR to the Windows build}"
export FLAREVANE_BUILD_DIR
WINEPREFIX=$FLAREVANE_BUILD_DIR/wineprefix
export WINEPREFIX

work=$(mktemp -d)
pid=''
cleanup() {
    rc=$?
    [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
    if [ "$rc" -eq 0 ]; then rm -rf "$work"; else echo "launcher test: kept $work" >&2; fi
    exit "$rc"
}
trap cleanup EXIT
fail() {
    echo "launcher test: FAILED: $*" >&2
    exit 1
}
say() { echo "launcher test: $*"; }

# --- Wine's background processes and the caller's pipe ----------------------

# Wait for the prefix's server to end, so that this run starts it.
"$runner" --wait-server
if "$runner" --server-running; then
    say "skipped: another program keeps the Wine server of $WINEPREFIX running"
    exit 77
fi
out=$("$launcher" info 2>&1) || fail "glowhost info failed: $out"
"$runner" --server-running ||
    fail "the pipe reached its end only once Wine's server had ended: its background processes held it"
case $out in
    "LibDescription: FlareVane Glow"*) ;;
    *) fail "glowhost info printed: $out" ;;
esac
say "out=\$(glowhost info 2>&1) returned while the Wine server still ran"

# --- signals -----------------------------------------------------------------

frames=1-60
# render FOLDER: the sequence into FOLDER, glowed and before; run in the
# background, the launcher itself is the job (exec), not a subshell.
render() {
    exec "$launcher" render --demo --size 960x540 --frames "$frames" --quiet \
        --out "$1/glow.####.tif" --before "$1/before.####.png"
}

mkdir "$work/reference"
(render "$work/reference") >"$work/reference.log" 2>&1 || fail "the reference run failed: $(tail -3 "$work/reference.log")"

# signal_case SIGNAL CODE LINE: LINE is what stderr must hold ('' for nothing).
signal_case() {
    signal=$1 code=$2 line=$3
    folder=$work/$signal
    mkdir "$folder"
    render "$folder" >"$folder.out" 2>"$folder.err" &
    pid=$!
    # Mid-run: once the first frame is out, many are still to come.
    tries=0
    until [ -e "$folder/glow.0001.tif" ]; do
        tries=$((tries + 1))
        [ $tries -lt 600 ] || fail "$signal: no first frame after a minute"
        sleep 0.1
    done
    kill "-$signal" "$pid"
    if wait "$pid"; then rc=0; else rc=$?; fi
    pid=''
    [ "$rc" -eq "$code" ] || fail "$signal: exit $rc, not $code; stderr: $(cat "$folder.err")"
    if [ -n "$line" ]; then
        [ "$(cat "$folder.err")" = "$line" ] || fail "$signal: stderr is not '$line' but: $(cat "$folder.err")"
    fi
    grep -q 'not rendered (interrupted)' "$folder.out" ||
        fail "$signal: the summary does not say the run was interrupted: $(tail -2 "$folder.out")"
    leftovers=$(find "$folder" -name '*.partial-*')
    [ -z "$leftovers" ] || fail "$signal: temporary files left: $leftovers"
    count=0
    for output in "$folder"/*; do
        cmp -s "$output" "$work/reference/$(basename "$output")" ||
            fail "$signal: $(basename "$output") differs from the run left alone"
        count=$((count + 1))
    done
    [ "$count" -lt 120 ] || fail "$signal: every frame was written: the signal came too late"
    say "$signal: exit $code, $count complete outputs, no temporary file"
}

signal_case TERM 143 "glowhost: SIGTERM: stopping as on Ctrl+C"
signal_case HUP 129 "glowhost: SIGHUP: stopping as on Ctrl+C"
signal_case INT 130 ""
say "passed"
