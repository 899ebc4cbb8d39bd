#!/bin/sh
# A temporary's writer is told from a dead one by its lock, also when the
# writer is not a process of this Wine server (another prefix, another
# machine's Wine on a shared disk): Wine's locks are fcntl locks on the file,
# so a plain Unix process holding that lock stands in for such a writer.
# The next run into the folder keeps a temporary whose lock is held and
# removes it once the holder has gone.
# GLOWHOST: the command that runs glowhost.
set -u
work=$(mktemp -d)
holder=
cleanup() {
    [ -n "$holder" ] && kill "$holder" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# Another machine's, whose name holds '-' and digits.
temporary="$work/f.0001.tif.partial-RENDER-07-77-00000000000000ab-0"
echo "half a frame" >"$temporary"
touch -d '1 hour ago' "$temporary"

# The byte a writer locks: at 1 TiB, past any data.
perl -MFcntl -e '
    open(my $file, "+<", $ARGV[0]) or die "open: $!";
    my $lock = pack("s s x4 q q i x4", F_WRLCK, SEEK_SET, 1 << 40, 1, 0);
    fcntl($file, F_SETLK, $lock) or die "lock: $!";
    open(my $ready, ">", $ARGV[1]) or die; close($ready);
    sleep 600;' "$temporary" "$work/locked" &
holder=$!
for try in $(seq 100); do
    [ -e "$work/locked" ] && break
    sleep 0.1
done
[ -e "$work/locked" ] || fail "the lock could not be taken"

$GLOWHOST render --demo --size 32x18 --quiet --out "$work/first.png" >/dev/null ||
    fail "a run beside a live writer's temporary"
[ -e "$temporary" ] || fail "a temporary whose writer holds its lock was removed"

kill "$holder"
wait "$holder" 2>/dev/null
holder=
$GLOWHOST render --demo --size 32x18 --quiet --out "$work/second.png" >/dev/null ||
    fail "a run beside a dead writer's temporary"
[ ! -e "$temporary" ] || fail "a temporary whose writer has gone was kept"

# The other way round: a glowhost writing a large frame holds the lock on
# each of its temporaries where a process outside Wine sees it.
mkdir "$work/big"
$GLOWHOST render --demo --size 3840x2160 --quiet --out "$work/big/out.tif" \
    --before "$work/big/before.tif" --glow-only "$work/big/glow.tif" \
    --write-inputs "$work/big/in" >/dev/null &
writer=$!
perl -MFcntl -e '
    my ($folder, $deadline) = ($ARGV[0], time + 30);
    while (time < $deadline) {
        for my $path (glob("$folder/*.partial-*")) {
            open(my $file, "<", $path) or next;
            my $probe = pack("s s x4 q q i x4", F_WRLCK, SEEK_SET, 1 << 40, 1, 0);
            fcntl($file, F_GETLK, $probe) or next;
            my ($type) = unpack("s", $probe);
            exit 0 if $type != F_UNLCK;
        }
    }
    exit 1;' "$work/big" || fail "no temporary of a running writer was seen locked"
wait "$writer" || fail "the large frame was not written"

[ "$failures" -eq 0 ] && echo "all cases passed"
[ "$failures" -eq 0 ]
