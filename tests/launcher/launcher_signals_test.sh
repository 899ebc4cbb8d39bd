#!/bin/sh
# bin/glowhost, the launcher, as scripts and schedulers use it:
#
# - TERM, HUP or INT sent to it while it renders a --frames sequence ends the
#   run as Ctrl+C does: exit 143, 129 or 130, a line on stderr for TERM and
#   HUP, no .partial-* file left, and every output that exists complete (equal
#   to the same frame of a run left alone). So does an INT sent to its whole
#   process group without a terminal, and a TERM sent to the farm's task
#   script and the launcher it runs: glowhost gets one Ctrl+C, not two (a
#   second would end it at once, without the run's summary).
# - A stop asked for while the launcher starts the program (between starting
#   it and recording its process id) still reaches the program.
# - When the prefix's Wine server is stopped in the middle of a sequence, the
#   launcher ends with a non-zero code (Wine's program would exit 0 with its
#   frames cut off), and does not hang.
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

frames=1-60
exe=$FLAREVANE_BUILD_DIR/bin/glowhost.exe
# render FOLDER: the sequence into FOLDER, glowed and before; the launcher
# itself is the process (exec), not a subshell.
render() {
    exec "$launcher" render --demo --size 960x540 --frames "$frames" --quiet \
        --out "$1/glow.####.tif" --before "$1/before.####.png"
}
# task FOLDER: the same through the farm's task script, with the launcher's
# runner as its GLOWHOST, as one task of an array would run it.
task() {
    SLURM_ARRAY_TASK_ID=0 SLURM_ARRAY_JOB_ID=1 GLOWHOST="$runner $exe" \
        exec env -u SLURM_CPUS_PER_TASK -u SLURM_JOB_CPUS_PER_NODE \
        sh "$repo/farm/glow-array.sbatch" 1 60 60 -- --demo --size 960x540 --quiet \
        --out "$1/glow.####.tif" --before "$1/before.####.png"
}

# `launcher_signals_test.sh --run HOW FOLDER` is HOW alone, for setsid.
if [ "${1:-}" = --run ]; then
    "$2" "$3"
fi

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

mkdir "$work/reference"
(render "$work/reference") >"$work/reference.log" 2>&1 || fail "the reference run failed: $(tail -3 "$work/reference.log")"

descendants() {
    for child in $(ps -o pid= --ppid "$1"); do
        echo "$child"
        descendants "$child"
    done
}

# signal_case NAME HOW SIGNALS TO CODE LINE: starts HOW (render or task) in a
# session and process group of its own and, once the first frame is out,
# sends each of SIGNALS (comma-separated) to it (TO=process), to its process
# group, which has no terminal (TO=group), or to it and every process under
# it, as Slurm's scancel does (TO=tree). LINE is what stderr must hold (''
# for nothing).
signal_case() {
    name=$1 how=$2 signal=$3 to=$4 code=$5 line=$6
    folder=$work/$name
    mkdir "$folder"
    setsid sh "$here/$(basename "$0")" --run "$how" "$folder" >"$folder.out" 2>"$folder.err" &
    pid=$!
    # Mid-run: once the first frame is out, many are still to come.
    tries=0
    until [ -e "$folder/glow.0001.tif" ]; do
        tries=$((tries + 1))
        [ $tries -lt 600 ] || fail "$name: no first frame after a minute"
        sleep 0.1
    done
    for each in $(echo "$signal" | tr , ' '); do
        case $to/$each in
            process/*) kill "-$each" "$pid" ;;
            group/*) kill "-$each" "-$pid" ;;
            tree/*) kill "-$each" "$pid" $(descendants "$pid") ;;
        esac
    done
    if wait "$pid"; then rc=0; else rc=$?; fi
    pid=''
    [ "$rc" -eq "$code" ] || fail "$name: exit $rc, not $code; stderr: $(cat "$folder.err")"
    [ "$(cat "$folder.err")" = "$line" ] || fail "$name: stderr is not '$line' but: $(cat "$folder.err")"
    grep -q 'not rendered (interrupted)' "$folder.out" ||
        fail "$name: the summary does not say the run was interrupted: $(tail -2 "$folder.out")"
    if [ "$how" = task ]; then
        grep -q "cancelled, glowhost exit" "$folder.out" ||
            fail "$name: the task's log does not say it was cancelled: $(cat "$folder.out")"
    fi
    leftovers=$(find "$folder" -name '*.partial-*')
    [ -z "$leftovers" ] || fail "$name: temporary files left: $leftovers"
    count=0
    for output in "$folder"/*; do
        cmp -s "$output" "$work/reference/$(basename "$output")" ||
            fail "$name: $(basename "$output") differs from the run left alone"
        count=$((count + 1))
    done
    [ "$count" -lt 120 ] || fail "$name: every frame was written: the signal came too late"
    say "$name: exit $code, $count complete outputs, no temporary file"
}

stopping="glowhost: SIGTERM: stopping as on Ctrl+C"
signal_case TERM render TERM process 143 "$stopping"
signal_case HUP render HUP process 129 "glowhost: SIGHUP: stopping as on Ctrl+C"
signal_case INT render INT process 130 ""
signal_case INT-to-group render INT group 130 ""
signal_case TERM-to-group render TERM group 143 "$stopping"
# A TERM and an INT at once, as when a script above the launcher turns the
# same TERM into an INT: one stop.
signal_case TERM-and-INT render TERM,INT process 143 "$stopping"
# The task script starts its GLOWHOST deaf to TERM, so the launcher under it
# hears only the task script's INT.
signal_case TERM-to-task-and-launcher task TERM tree 143 ""

# --- a stop asked for while the launcher starts the program -----------------

# A TERM that comes after the launcher has started the program but before it
# has recorded its process id must still reach the program. strace holds the
# launcher 0.3 s in each fork it makes; a stand-in for wine, which the fork
# runs meanwhile, sends the TERM while the launcher is held there and waits
# for the INT that should follow.
if ! command -v strace >/dev/null && [ "$(id -u)" -eq 0 ]; then
    apt-get install -y -qq strace >/dev/null 2>&1 ||
        { apt-get update -qq >/dev/null 2>&1 && apt-get install -y -qq strace >/dev/null 2>&1; } || true
fi
command -v strace >/dev/null || fail "no strace, and it could not be installed"
early=$work/early-stop
mkdir -p "$early/bin" "$early/prefix/drive_c"
cat >"$early/bin/wine" <<'EOF'
#!/bin/sh
# wine's stand-in: wineboot does nothing; the program asks the launcher, its
# parent, to stop, and waits up to 10 s for the INT that passes it on.
[ "${1:-}" != wineboot ] || exit 0
trap 'echo INT >>"$EARLY_LOG"; exit 130' INT
kill -TERM "$PPID"
i=0
while [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
done
echo "no INT" >>"$EARLY_LOG"
exit 0
EOF
chmod +x "$early/bin/wine"
if PATH=$early/bin:$PATH EARLY_LOG=$early/log WINEPREFIX=$early/prefix \
    strace -o /dev/null -e trace=clone,clone3 -e inject=clone,clone3:delay_exit=300000 \
    "$runner" program.exe >"$early/out" 2>"$early/err"; then rc=0; else rc=$?; fi
[ "$rc" -eq 143 ] || fail "early stop: exit $rc, not 143; stderr: $(cat "$early/err")"
[ "$(cat "$early/log")" = INT ] ||
    fail "early stop: a TERM that came before the launcher had recorded the program never reached it: $(cat "$early/log")"
say "early stop: a TERM before the program's id was recorded reached it as an INT"

# --- the Wine server stopped under the program -------------------------------

# Wine's program loses its server and ends with exit 0, its frames cut off
# (or hangs); the launcher must end, and not with 0. The server is the one
# this test's runs started (it waited for the last one to end).
frames=1-3000
folder=$work/server-gone
mkdir "$folder"
(render "$folder") >"$folder.out" 2>"$folder.err" &
pid=$!
tries=0
until [ -e "$folder/glow.0001.tif" ]; do
    tries=$((tries + 1))
    [ $tries -lt 600 ] || fail "server gone: no first frame after a minute"
    sleep 0.1
done
server=$("$runner" --server-pid) || fail "server gone: no Wine server runs for $WINEPREFIX"
kill -TERM "$server"
if wait "$pid"; then rc=0; else rc=$?; fi
pid=''
[ "$rc" -ne 0 ] || fail "server gone: the launcher exited 0 though the Wine server ended in the middle of the sequence"
grep -q 'Wine server .* ended under it' "$folder.err" ||
    fail "server gone: stderr does not say why: $(cat "$folder.err")"
[ ! -e "$folder/glow.3000.tif" ] || fail "server gone: the whole sequence was written before the server ended"
say "server gone: exit $rc, $(tail -1 "$folder.err")"
say "passed"
