#!/bin/sh
# Renders a 24-frame sequence on a one-node Slurm cluster brought up here,
# through farm/submit, and checks it against one plain run of glowhost. Then
# breaks four frames and checks that a resubmission with --skip-existing
# renders exactly those again. Last, cancels a running shot with scancel
# and checks that it leaves no temporary file and only complete outputs, and
# that a resubmission with --skip-existing finishes it.
#
#   GLOWHOST="$PWD/cmake/wine-run $PWD/build/windows/bin/glowhost.exe" \
#   FLAREVANE_BUILD_DIR=$PWD/build/windows sh tests/farm/slurm_farm_test.sh
#
# GLOWHOST is the command that runs glowhost, split on blanks, with absolute
# paths: the jobs run in a temporary folder, from which cmake/wine-run finds
# the build's Wine prefix only through FLAREVANE_BUILD_DIR. Run as root: it
# installs Slurm and MUNGE when missing and starts its own munged, slurmctld
# and slurmd, on free ports, all inside that folder; it stops them by process
# id at exit, so other clusters on the machine are left alone. The folder is
# removed on success and kept on failure. Exit 77: not root, nothing run.
set -eu

# The daemons live in sbin, which a non-login PATH may lack.
PATH=$PATH:/usr/sbin:/sbin
# The user's own farm and sbatch settings are not for this cluster.
unset FARM_LOGS FARM_MAX_RUNNING FARM_SBATCH_OPTS FARM_MAX_ARRAY_SIZE FARM_EXCLUSIVE GLOWHOST_EXE
for var in $(env | sed -n 's/^\(SBATCH_[A-Za-z0-9_]*\)=.*/\1/p'); do unset "$var"; done

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
started=$(date +%s)
work='' munge_pid='' ctld_pid='' slurmd_pid='' jobs=''

say() { echo "farm test: $*"; }
fail() {
    echo "farm test: FAILED: $*" >&2
    exit 1
}

[ -n "${GLOWHOST:-}" ] || fail "set GLOWHOST to the command that runs glowhost"
[ -n "${FLAREVANE_BUILD_DIR:-}" ] || fail "set FLAREVANE_BUILD_DIR to the Windows build"
export GLOWHOST
# apt-get and a slurmd that runs jobs as their owner both need root; 77 tells
# CTest (SKIP_RETURN_CODE) that the test could not run here.
if [ "$(id -u)" -ne 0 ]; then
    say "skipped: needs root"
    exit 77
fi

# --- the cluster -----------------------------------------------------------

install_packages() {
    if command -v munged >/dev/null && command -v slurmctld >/dev/null &&
        command -v slurmd >/dev/null && command -v sbatch >/dev/null &&
        command -v ss >/dev/null; then
        return 0
    fi
    say "installing slurmctld slurmd slurm-client munge"
    export DEBIAN_FRONTEND=noninteractive
    # An old package list may name versions gone from the mirror.
    apt-get install -y -qq slurmctld slurmd slurm-client munge iproute2 >/dev/null 2>&1 || {
        apt-get update -qq >/dev/null 2>&1
        apt-get install -y -qq slurmctld slurmd slurm-client munge iproute2 >/dev/null
    }
}

# Below Linux's ephemeral range (32768 up), where outgoing connections
# take their ports.
random_port() {
    od -An -N2 -tu2 /dev/urandom | awk '{ print 20000 + $1 % 12000 }'
}

# A port nobody listens on, other than $1. Another program may still take it
# before our daemons do: then they fail to start and the test says so.
free_port() {
    while :; do
        port=$(random_port)
        [ "$port" != "${1:-}" ] || continue
        [ -z "$(ss -Hltn "sport = :$port")" ] && break
    done
    echo "$port"
}

# MUNGE of our own: its socket and key live in the folder, so the machine's
# munged (if any) and /run/munge are never touched.
start_munge() {
    mkdir -p "$work/munge"
    dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 2>/dev/null
    chmod 600 "$work/munge/munge.key"
    munged --foreground --socket="$work/munge/socket" --key-file="$work/munge/munge.key" \
        --pid-file="$work/munge/munged.pid" --log-file="$work/munge/munged.log" \
        --seed-file="$work/munge/seed" >"$work/munge/stderr" 2>&1 &
    munge_pid=$!
    wait_for "munged" 10 munge_ready
}

munge_ready() {
    running "$munge_pid" || fail "munged stopped: $(cat "$work/munge/stderr")"
    [ -S "$work/munge/socket" ]
}

write_conf() {
    node=$(hostname -s)
    ctld_port=$(free_port)
    slurmd_port=$(free_port "$ctld_port")
    mkdir -p "$work/state" "$work/spool" "$work/log" "$work/run"
    # No cgroup plugins: the machine may have no cgroup tree of its own.
    # The scheduler parameters start tasks at once rather than in a while.
    cat >"$work/slurm.conf" <<EOF
ClusterName=glowfarm
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/run/slurmctld.pid
SlurmdPidFile=$work/run/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerParameters=batch_sched_delay=0,sched_min_interval=0
ReturnToService=2
KillWait=2
MailProg=/bin/true
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=glow Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
    SLURM_CONF=$work/slurm.conf
    export SLURM_CONF
}

start_slurm() {
    slurmctld -D -f "$SLURM_CONF" >"$work/log/slurmctld.stderr" 2>&1 &
    ctld_pid=$!
    slurmd -D -f "$SLURM_CONF" -N "$node" >"$work/log/slurmd.stderr" 2>&1 &
    slurmd_pid=$!
}

node_idle() {
    running "$ctld_pid" || fail "slurmctld stopped: $(tail -3 "$work/log/slurmctld.log")"
    running "$slurmd_pid" || fail "slurmd stopped: $(tail -3 "$work/log/slurmd.log")"
    [ "$(sinfo -h -n "$node" -o %t 2>/dev/null)" = idle ]
}

# wait_for WHAT SECONDS COMMAND...: until COMMAND succeeds, or fail.
wait_for() {
    what=$1 limit=$2
    shift 2
    deadline=$(($(date +%s) + limit))
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "no $what after $limit s (logs in $work)"
        sleep 0.2
    done
}

# A zombie still answers kill -0, so read its state: the field after the
# name in brackets.
running() {
    state=$(sed -n 's/.*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

stop_pid() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || true
    i=0
    while running "$1" && [ $i -lt 50 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    ! running "$1" || kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# Runs at every exit: jobs first (their steps outlive slurmd), then daemons.
cleanup() {
    rc=$?
    set +e
    if [ -n "$jobs" ] && [ -n "$ctld_pid" ] && running "$ctld_pid"; then
        # shellcheck disable=SC2086
        scancel $jobs 2>/dev/null
        i=0
        while [ -n "$(squeue -h -o %i 2>/dev/null)" ] && [ $i -lt 50 ]; do
            sleep 0.2
            i=$((i + 1))
        done
    fi
    stop_pid "$slurmd_pid"
    stop_pid "$ctld_pid"
    stop_pid "$munge_pid"
    if [ -n "$work" ]; then
        if [ "$rc" -eq 0 ]; then
            rm -rf "$work"
        else
            echo "farm test: kept $work for a look (logs in log/, job logs in logs/)" >&2
        fi
    fi
    exit "$rc"
}

# --- the jobs --------------------------------------------------------------

frame_no() { printf %04d "$1"; }

# submit [EXTRA_RENDER_ARGS...]: the 24 frames in tasks of 5; sets $job.
submit() {
    job=$(cd "$work" && FARM_LOGS=$work/logs "$repo/farm/submit" 1 24 5 -- \
        --frame "$work/in/in.####.frame.tif" --life "$work/in/in.####.life.png" \
        --mtl "$work/in/in.####.mtl.png" --out "$work/farm/out.####.tif" "$@" 2>"$work/submit.err") ||
        fail "farm/submit failed: $(cat "$work/submit.err")"
    jobs="$jobs $job"
}

job_gone() {
    out=$(squeue -h -j "$1" -o %i 2>&1) || case $out in
        *"Invalid job id"*) return 0 ;;
        *) fail "squeue: $out" ;;
    esac
    [ -z "$out" ]
}

# The exit code Slurm recorded for task $2 of job $1.
task_exit() {
    scontrol -o show job "$1_$2" | sed -n 's/.* ExitCode=\([0-9]*\):.*/\1/p'
}

# check_task JOB TASK CODE: its log is there and says glowhost exit CODE.
check_task() {
    log=$work/logs/glow_$1_$2.log
    [ -f "$log" ] || fail "no log $log"
    grep -q "glowhost exit $3 (" "$log" || fail "$log does not report exit $3:
$(cat "$log")"
    [ "$(task_exit "$1" "$2")" = "$3" ] || fail "Slurm recorded exit $(task_exit "$1" "$2") for task $2 of job $1, not $3"
}

same_as_reference() {
    cmp -s "$work/ref/out.$(frame_no "$1").tif" "$work/farm/out.$(frame_no "$1").tif" ||
        fail "farm frame $1 differs from the reference (or is missing)"
}

# checksum and modification time to the nanosecond of frame $1's output
fingerprint() {
    out=$work/farm/out.$(frame_no "$1").tif
    printf 'frame %s: %s %s\n' "$1" "$(cksum <"$out")" "$(stat -c %y "$out")"
}

# --- the test --------------------------------------------------------------

install_packages
work=$(mktemp -d)
trap cleanup EXIT
trap 'exit 130' INT TERM
# munged insists that everyone may reach its socket's folder.
chmod 755 "$work"
start_munge
write_conf
start_slurm
say "one-node cluster on $(hostname -s), ports $ctld_port and $slurmd_port, in $work"
wait_for "idle node (see $work/log)" 30 node_idle
say "node idle after $(($(date +%s) - started)) s"

mkdir -p "$work/in" "$work/ref" "$work/farm" "$work/logs"
# shellcheck disable=SC2086 # GLOWHOST is a command with its arguments
(cd "$work" && $GLOWHOST render --demo --size 64x36 --frames 1-24 \
    --out "$work/ref/out.####.tif" --write-inputs "$work/in/in.####") >"$work/reference.log" 2>&1 ||
    fail "the reference run failed: $(tail -5 "$work/reference.log")"
say "reference: frames 1-24 in one run of glowhost"

submit
wait_for "end of job $job" 120 job_gone "$job"
for task in 0 1 2 3 4; do check_task "$job" "$task" 0; done
for n in $(seq 1 24); do same_as_reference "$n"; done
say "job $job: 5 tasks of 5 frames exited 0; all 24 outputs equal the reference"

# Three lost outputs in three chunks, and a corrupt input in a fourth.
for n in 3 9 20 13; do rm "$work/farm/out.$(frame_no "$n").tif"; done
head -c 100 "$work/in/in.0013.frame.tif" >"$work/in/in.0013.frame.tif.cut"
mv "$work/in/in.0013.frame.tif.cut" "$work/in/in.0013.frame.tif"
untouched="1 2 4 5 6 7 8 10 11 12 14 15 16 17 18 19 21 22 23 24"
for n in $untouched; do
    fingerprint "$n"
done >"$work/before.txt"
say "deleted outputs 3 9 13 20, cut frame 13's input to 100 bytes"

submit --skip-existing
wait_for "end of job $job" 120 job_gone "$job"
for task in 0 1 3 4; do check_task "$job" "$task" 0; done
check_task "$job" 2 3
for n in 3 9 20; do same_as_reference "$n"; done
[ ! -e "$work/farm/out.0013.tif" ] || fail "frame 13 was written from a corrupt input"
grep -i fail "$work/logs/glow_${job}_2.log" | grep -Eq '(^|[^0-9])0*13([^0-9]|$)' ||
    fail "task 2's log has no failure line for frame 13:
$(cat "$work/logs/glow_${job}_2.log")"
for n in $untouched; do
    fingerprint "$n"
done >"$work/after.txt"
cmp -s "$work/before.txt" "$work/after.txt" ||
    fail "outputs that existed were touched: $(diff "$work/before.txt" "$work/after.txt")"
say "job $job with --skip-existing: 3 9 20 rendered again and equal, 13 failed with exit 3, the other 20 untouched"

# --- a cancelled shot ------------------------------------------------------

# scancel sends SIGTERM to every process of the running task (the
# ProctrackType above tracks them by process tree), then SIGKILL after
# KillWait. One task renders 60 frames one at a time, slow enough to be
# caught mid-shot, through the task script's own default: plain wine with
# the build's program and prefix, no runner of ours in between.
cancel_shot() {
    job=$(cd "$work" && env -u GLOWHOST GLOWHOST_EXE="$FLAREVANE_BUILD_DIR/bin/glowhost.exe" \
        WINEPREFIX="$FLAREVANE_BUILD_DIR/wineprefix" FARM_LOGS=$work/logs "$repo/farm/submit" 1 60 60 -- \
        --demo --size 960x540 --jobs 1 --quiet --out "$work/cancel/glow.####.tif" \
        --before "$work/cancel/before.####.png" "$@" 2>"$work/submit.err") ||
        fail "farm/submit failed: $(cat "$work/submit.err")"
    jobs="$jobs $job"
}
first_frame_out() { [ -e "$work/cancel/glow.0001.tif" ]; }

mkdir -p "$work/cancel" "$work/cancel-ref"
# shellcheck disable=SC2086 # GLOWHOST is a command with its arguments
(cd "$work" && $GLOWHOST render --demo --size 960x540 --frames 1-60 --quiet \
    --out "$work/cancel-ref/glow.####.tif" --before "$work/cancel-ref/before.####.png") \
    >"$work/cancel-reference.log" 2>&1 ||
    fail "the reference run of the shot to cancel failed: $(tail -5 "$work/cancel-reference.log")"
cancel_shot
wait_for "first frame of job $job" 120 first_frame_out
scancel "$job"
wait_for "end of cancelled job $job" 60 job_gone "$job"
leftovers=$(find "$work/cancel" -name '*.partial-*')
[ -z "$leftovers" ] || fail "the cancelled job left temporary files: $leftovers"
log=$work/logs/glow_${job}_0.log
grep -q "cancelled, glowhost exit" "$log" || fail "the cancelled task's log does not say so:
$(cat "$log")"
kept=0
for output in "$work/cancel"/*; do
    cmp -s "$output" "$work/cancel-ref/$(basename "$output")" ||
        fail "$(basename "$output") of the cancelled job is not complete"
    kept=$((kept + 1))
done
[ "$kept" -lt 120 ] || fail "job $job wrote every frame before scancel reached it"
say "job $job cancelled mid-shot: $kept complete outputs, no temporary file"

cancel_shot --skip-existing
wait_for "end of job $job" 180 job_gone "$job"
check_task "$job" 0 0
for output in "$work/cancel-ref"/*; do
    cmp -s "$output" "$work/cancel/$(basename "$output")" ||
        fail "$(basename "$output") differs from the reference after the resubmission"
done
say "job $job with --skip-existing finished the cancelled shot; all 120 outputs equal the reference"
say "passed in $(($(date +%s) - started)) s"
