#!/bin/sh
# Renders one chunk of a frame sequence per Slurm array task.
#
#   sbatch --array=0-N farm/glow-array.sbatch FIRST LAST CHUNK -- RENDER_ARGS...
#
# farm/submit works out the array and the log folder, and gives each task a
# node of its own (--exclusive: see there why); use it. Task i renders
# frames a-b, a = FIRST + i*CHUNK, b = min(LAST, a+CHUNK-1), with
#
#   $GLOWHOST render --frames a-b RENDER_ARGS...
#
# and exits with glowhost's exit code; cancelled (scancel, time limit,
# preemption: SIGTERM), it exits 143 once glowhost has abandoned the frames
# in flight and removed its temporary files, so that only complete outputs
# stay and a resubmission with --skip-existing finishes the shot. RENDER_ARGS are glowhost render's
# arguments but --frames (the paths with #### or %04d in them). Without
# --jobs among them, the task adds --jobs with the CPUs Slurm gave it, and
# --threads 1 (unless given): where Slurm does not bind a task to its CPUs,
# glowhost sees the whole node, and frames in flight × render threads must
# stay within what the task was given.
#
# Environment (sbatch hands the submitting shell's on to the task):
#   GLOWHOST      the command that runs glowhost, split on blanks, e.g.
#                 "wine /opt/flarevane/glowhost.exe" or
#                 "/src/flarevane/cmake/wine-run /src/flarevane/build/windows/bin/glowhost.exe".
#                 Unset: wine $GLOWHOST_EXE in the Wine prefix $WINEPREFIX.
#   GLOWHOST_EXE  default $SLURM_SUBMIT_DIR/build/windows/bin/glowhost.exe
#   WINEPREFIX    default ~/.wine-flarevane. It must already exist on the node
#                 and belong to the job's user; make it once per node with
#                 WINEPREFIX=~/.wine-flarevane wineboot --init
#
# The log of task i of job J is logs/glow_J_i.log under the folder sbatch was
# called from (farm/submit: $FARM_LOGS). Slurm does not create that folder.
# Exit 2 here means wrong parameters or a node that is not set up; the log
# says which.
#SBATCH --job-name=glow
#SBATCH --output=logs/glow_%A_%a.log

set -eu

say() { echo "glow-array: $*"; }
usage_error() { say "$*" >&2; exit 2; }

is_count() {
    case $1 in '' | *[!0-9]*) return 1 ;; esac
}

# Without GLOWHOST, run the Windows program with the user's own prefix; a
# missing prefix would otherwise be created by several tasks at once.
default_glowhost() {
    export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-flarevane}"
    export WINEDEBUG="${WINEDEBUG:--all}"
    command -v wine >/dev/null || usage_error "no wine on $(hostname): install it on every node"
    if [ ! -d "$WINEPREFIX/drive_c" ]; then
        usage_error "no Wine prefix $WINEPREFIX on $(hostname): make it once with WINEPREFIX=$WINEPREFIX wineboot --init"
    fi
    exe="${GLOWHOST_EXE:-${SLURM_SUBMIT_DIR:-.}/build/windows/bin/glowhost.exe}"
    [ -f "$exe" ] || usage_error "no $exe: set GLOWHOST_EXE or GLOWHOST"
    GLOWHOST="wine $exe"
}

# glowhost keeps a frame in flight per core of the machine; on a shared node
# that is more than this task was given.
slurm_cpus() {
    n=${SLURM_CPUS_PER_TASK:-${SLURM_JOB_CPUS_PER_NODE:-}}
    n=${n%%[!0-9]*}
    is_count "$n" && [ "$n" -gt 0 ] || return 1
    [ "$n" -le 64 ] || n=64
    echo "$n"
}

[ $# -ge 3 ] || usage_error "usage: glow-array.sbatch FIRST LAST CHUNK -- RENDER_ARGS..."
first=$1 last=$2 chunk=$3
shift 3
[ "${1:-}" = -- ] && shift
if ! { is_count "$first" && is_count "$last" && is_count "$chunk" && [ "$chunk" -gt 0 ]; }; then
    usage_error "FIRST, LAST and CHUNK must be whole numbers, CHUNK at least 1"
fi
[ "$first" -le "$last" ] || usage_error "FIRST $first is after LAST $last"
jobs_given=no threads_given=no
for arg in "$@"; do
    case $arg in
        --frames | --frames=*) usage_error "--frames is set per task: leave it out" ;;
        --jobs | --jobs=*) jobs_given=yes ;;
        --threads | --threads=*) threads_given=yes ;;
    esac
done
task=${SLURM_ARRAY_TASK_ID:-}
is_count "$task" || usage_error "no SLURM_ARRAY_TASK_ID: submit with sbatch --array (farm/submit does)"

a=$((first + task * chunk))
b=$((a + chunk - 1))
[ "$b" -le "$last" ] || b=$last
if [ "$a" -gt "$last" ]; then
    say "task $task: nothing left to render (frames end at $last)"
    exit 0
fi
frames=$a-$b
[ "$a" -eq "$b" ] && frames=$a

[ -n "${GLOWHOST:-}" ] || default_glowhost
if [ $jobs_given = no ] && cpus=$(slurm_cpus); then
    if [ $threads_given = no ]; then
        set -- --threads 1 "$@"
    fi
    set -- --jobs "$cpus" "$@"
fi
say "task $task of job ${SLURM_ARRAY_JOB_ID:-?} on $(hostname): frames $frames"
say "running $GLOWHOST render --frames $frames $*"
start=$(date +%s)

# scancel, a time limit or preemption sends SIGTERM to every process of the
# task at once (then SIGKILL after the cluster's KillWait). Under Wine, a
# SIGTERM ends glowhost at once, unseen, leaving its temporary files; a
# SIGINT reaches it as Ctrl+C: it abandons the frames in flight, removes its
# temporaries and ends (a second one ends it at once). So glowhost runs
# ignoring TERM and HUP, in a session of its own, which a signal sent to a
# whole process group never reaches; this script is the one sender of its
# INTs. Each TERM, HUP or INT that reaches the script asks for a stop, and a
# stop is passed on as one INT unless one was passed on less than 2 s
# before: a TERM that reaches this script and a launcher of ours below it
# (GLOWHOST=.../cmake/wine-run, which does the same) makes one stop, while a
# second Ctrl+C, later, still ends glowhost at once. Stopped, the script
# waits for glowhost and exits 143 (129 for HUP, 130 for INT).
# Needs env(1) with --ignore-signal (GNU coreutils 8.31 or later).
glowhost='' cancelled='' stop_asked='' last_stop=''
pass_stop_on() {
    stop_asked=yes
    [ -n "$glowhost" ] || return 0
    # Hundredths of a second since boot: a clock nobody sets.
    read -r uptime _ </proc/uptime
    hundredths=${uptime#*.}
    now=$((${uptime%.*} * 100 + ${hundredths#0}))
    if [ -z "$last_stop" ] || [ $((now - last_stop)) -ge 200 ]; then
        last_stop=$now
        kill -INT "$glowhost" 2>/dev/null || true
    fi
}
on_cancel() {
    [ -n "$cancelled" ] || cancelled=$2
    say "task $task: SIG$1: glowhost abandons the frames in flight"
    pass_stop_on
}
trap 'on_cancel TERM 143' TERM
trap 'on_cancel HUP 129' HUP
trap 'on_cancel INT 130' INT

# Where this script runs Wine itself, it also minds the prefix's Wine server
# (a launcher of ours does so for its own). Under proctrack/cgroup, scancel
# signals the server as well, and it ends; a Wine program that loses its
# server hangs or ends with exit 0, its frames cut off. So, while glowhost
# runs, a watcher ends it once the server it saw has gone and none has come
# for a second, and glowhost's exit 0 with no server left counts as a
# failure.
wine_prefix=''
case ${GLOWHOST%% *} in
    wine | wine64 | wine-stable | */wine | */wine64 | */wine-stable) wine_prefix=${WINEPREFIX:-$HOME/.wine} ;;
esac
# Prints the pid of the prefix's wineserver, which works in a folder named
# after the prefix's device and inode; fails without one.
server_pid() {
    folder=$(printf 'server-%s-%x' "$(stat -c %D "$wine_prefix")" "$(stat -c %i "$wine_prefix")") || return 1
    for link in $(find /proc -mindepth 2 -maxdepth 2 -name cwd -lname "*/$folder" -print 2>/dev/null); do
        pid=${link#/proc/}
        pid=${pid%/cwd}
        case $(cat "/proc/$pid/comm" 2>/dev/null) in wineserver*) ;; *) continue ;; esac
        echo "$pid"
        return 0
    done
    return 1
}
# Whether process $1 runs (a zombie has ended).
alive() {
    state=$(sed -n 's/.*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}
watch_server() {
    server='' nap=''
    trap '' TERM HUP INT
    # USR1: the program has ended, stop watching.
    trap '[ -z "$nap" ] || kill -KILL "$nap" 2>/dev/null; exit 0' USR1
    while alive "$glowhost"; do
        if [ -z "$server" ] || ! alive "$server"; then
            if found=$(server_pid); then
                server=$found
            elif [ -n "$server" ]; then
                sleep 1 &
                nap=$!
                wait "$nap"
                if found=$(server_pid); then
                    server=$found
                else
                    kill -KILL "$glowhost" 2>/dev/null
                    break
                fi
            fi
        fi
        # A wait, unlike sleep, ends at once for the USR1 trap.
        sleep 0.5 &
        nap=$!
        wait "$nap"
    done
}

# GLOWHOST is split on blanks on purpose; no globbing of its words. A
# background command of a script would start with INT ignored: reset it.
set -f
# shellcheck disable=SC2086
setsid env --ignore-signal=TERM,HUP --default-signal=INT $GLOWHOST render --frames "$frames" "$@" &
glowhost=$!
set +f
# A stop asked for before the line above had recorded glowhost.
[ -z "$stop_asked" ] || pass_stop_on
watcher=''
if [ -n "$wine_prefix" ]; then
    # Ignored until the watcher traps it: a USR1 that comes first is lost,
    # not fatal (the watcher also ends once glowhost has).
    trap '' USR1
    watch_server </dev/null >/dev/null 2>&1 &
    watcher=$!
fi
# A trapped signal ends the wait early (above 128) while glowhost still runs.
while :; do
    if wait "$glowhost"; then rc=0; else rc=$?; fi
    [ "$rc" -gt 128 ] && kill -0 "$glowhost" 2>/dev/null || break
done
if [ -n "$watcher" ]; then
    kill -USR1 "$watcher" 2>/dev/null || true
    wait "$watcher" || true
fi
# Exit 0, or the watcher's kill, with no server left: cut off. After a
# normal end the server still runs (it lingers some seconds after its last
# program).
if [ -n "$wine_prefix" ] && { [ "$rc" -eq 0 ] || [ "$rc" -eq 137 ]; } && ! server_pid >/dev/null; then
    say "task $task: frames $frames: the Wine server of $wine_prefix ended under glowhost: its frames were cut off"
    rc=1
fi
if [ -n "$cancelled" ]; then
    say "task $task: frames $frames: cancelled, glowhost exit $rc ($(($(date +%s) - start)) s)"
    exit "$cancelled"
fi
say "task $task: frames $frames: glowhost exit $rc ($(($(date +%s) - start)) s)"
exit "$rc"
