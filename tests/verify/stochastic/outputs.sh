#!/usr/bin/env bash
# What a user sees of stochastic runs beyond standard output: the CSV, the
# plot, the same output for a seed whatever the threads, a plot that fails
# (the old one kept), a plot through a link, a signal while gnuplot draws,
# and Ctrl-C.
#   outputs.sh QUORVEL_VERIFY SOURCE_DIR
set -u
bin=$1 src=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-outputs.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
model=$src/examples/mapk-cascade.xml
printf 'simulate 5 [<=100] { ERK, Raf }\n' > q

"$bin" "$model" q --csv runs.csv > out || fail "status $? with --csv"
[ "$(head -1 runs.csv)" = "run,time,ERK,Raf" ] || fail "CSV header: $(head -1 runs.csv)"
[ "$(sed 1d runs.csv | cut -d, -f1 | uniq | tr '\n' ' ')" = "0 1 2 3 4 " ] || fail "CSV runs not in order"
# Every run starts at time 0 with the initial levels and ends at the bound.
[ "$(grep -c '^[0-9]*,0,0,0$' runs.csv)" = 5 ] || fail "CSV first rows"
[ "$(grep -c '^[0-9]*,100,' runs.csv)" = 5 ] || fail "CSV last rows"

"$bin" "$model" q --csv runs2.csv -j 3 > out2 || fail "status $? with -j 3"
cmp -s out out2 || fail "-j 3 changes standard output"
cmp -s runs.csv runs2.csv || fail "-j 3 changes the CSV"
"$bin" "$model" q --seed 2 > out3 || fail "status $? with --seed 2"
! cmp -s out out3 || fail "--seed 2 gives the same runs"
grep -q '(seed 2)' out3 || fail "the seed is not printed"

if command -v gnuplot >/dev/null; then
    "$bin" "$model" q --plot band.svg > out4 || fail "status $? with --plot"
    grep -q 'mapk-cascade: simulate 5 \[&lt;=100\] { ERK, Raf }' band.svg || fail "plot title"
    grep -q 'mean of 5 runs' band.svg || fail "plot subtitle"
    grep -q 'Plot written to band.svg' out4 || fail "plot not announced"
fi

# Without gnuplot the error names the package; the CSV is written all the same.
PATH=/nonexistent "$bin" "$model" q --plot p.png --csv runs3.csv > out5 2> err5
status=$?
[ $status = 5 ] || fail "status $status without gnuplot"
grep -q 'gnuplot-nox' err5 || fail "no package named: $(cat err5)"
cmp -s runs.csv runs3.csv || fail "CSV not written without gnuplot"
[ ! -e p.png ] || fail "a plot file without gnuplot"

# A plot that fails leaves the file it would replace as it was, and nothing
# beside it. Stand-ins for gnuplot (first in PATH) fail in each way a real
# one can: missing, exiting 1, drawing more than the disk takes (a real
# gnuplot exits 0 then), or the target on a full device (through a link).
# Each case: name, status, what the error says, PATH, the limit on file
# size in KiB (- for none), the plot's target.
mkdir draw-fails draw-much
printf '#!/bin/sh\ncat >/dev/null\necho "line 3: unknown terminal" >&2\nexit 1\n' > draw-fails/gnuplot
printf '#!/bin/sh\ncat >/dev/null\nhead -c 40000 /dev/zero | tr "\\0" x\n' > draw-much/gnuplot
chmod +x draw-fails/gnuplot draw-much/gnuplot
while IFS='|' read -r name want message path limit target; do
    dir=plot-$name
    mkdir "$dir" && printf 'old plot\n' > "$dir/old.svg"
    [ "$target" = old.svg ] || ln -s /dev/full "$dir/$target"
    (cd "$dir" && { [ "$limit" = - ] || ulimit -f "$limit"; } &&
        PATH=$path exec "$bin" "$model" ../q --plot "$target") > "$dir.out" 2> "$dir.err"
    status=$?
    [ $status = "$want" ] || fail "$name: status $status: $(cat "$dir.err")"
    grep -qF "quorvel-verify: error: cannot write the plot $target: $message" "$dir.err" ||
        fail "$name: $(cat "$dir.err")"
    [ "$(cat "$dir/old.svg")" = "old plot" ] || fail "$name: the old plot is gone"
    [ "$(ls -A "$dir" | tr '\n' ' ')" = "$(printf '%s\n' old.svg "$target" | sort -u | tr '\n' ' ')" ] ||
        fail "$name: left behind: $(ls -A "$dir")"
done <<CASES
missing|5|gnuplot is not installed (install the Debian package gnuplot-nox)|/nonexistent|-|old.svg
failing|5|gnuplot failed: line 3: unknown terminal|$tmp/draw-fails:$PATH|-|old.svg
file-size-limit|5|File too large|$tmp/draw-much:$PATH|8|old.svg
full-device|5|No space left on device|$tmp/draw-much:$PATH|-|full.svg
CASES

# A plot written through a link replaces the file the link names, and the
# link stays.
mkdir linked && printf 'old plot\n' > linked/real.svg && ln -s real.svg linked/link.svg
(cd linked && PATH=$tmp/draw-much:$PATH exec "$bin" "$model" ../q --plot link.svg) > linked.out 2> linked.err ||
    fail "through a link: status $?: $(cat linked.err)"
[ -L linked/link.svg ] && [ "$(wc -c < linked/real.svg)" = 40000 ] || fail "through a link: $(ls -lA linked)"
[ "$(ls -A linked | tr '\n' ' ')" = "link.svg real.svg " ] || fail "through a link, left: $(ls -A linked)"

# A signal while gnuplot draws ends the program as the signal does and
# takes the half-drawn plot with it: the old plot stays, and no temporary
# file is left beside it or in TMPDIR. The stand-in draws a little, says
# its id and waits; it is stopped by that id.
mkdir draw-waits
printf '#!/bin/sh\ncat >/dev/null\nprintf "<svg"\necho $$ > "$DRAWER_PID"\nexec sleep 300\n' > draw-waits/gnuplot
chmod +x draw-waits/gnuplot
for signal in INT TERM; do
    dir=signal-$signal
    mkdir "$dir" "$dir/tmp" && printf 'old plot\n' > "$dir/old.svg"
    (cd "$dir" && DRAWER_PID=$tmp/$dir.drawer TMPDIR=$tmp/$dir/tmp PATH=$tmp/draw-waits:$PATH \
        exec "$bin" "$model" ../q --plot old.svg --csv runs.csv) > "$dir.out" 2> "$dir.err" &
    pid=$!
    for _ in $(seq 600); do [ -s "$dir.drawer" ] && break; sleep 0.1; done
    [ -s "$dir.drawer" ] || { kill $pid; fail "$signal: gnuplot never began"; }
    kill -$signal $pid
    wait $pid
    status=$?
    kill "$(cat "$dir.drawer")"
    [ $status = $((128 + $(kill -l $signal))) ] || fail "$signal: status $status"
    [ "$(cat "$dir/old.svg")" = "old plot" ] || fail "$signal: the old plot is gone"
    [ "$(ls -A "$dir" | tr '\n' ' ')" = "old.svg runs.csv tmp " ] || fail "$signal: left: $(ls -A "$dir")"
    [ -z "$(ls -A "$dir/tmp")" ] || fail "$signal: left in TMPDIR: $(ls -A "$dir/tmp")"
done

# Ctrl-C: the runs stop, the answer covers those finished, status 130.
# A Ctrl-C before the runs began ends the program as the signal does,
# with nothing written; a loaded machine can take more than a second to
# get there, so such a try is made again after a longer wait.
printf 'Pr[<=100000](<> ERK > 20)\nE<> ERK > 0\n' > long.q
for wait_seconds in 1 2 4 8 16; do
    "$bin" "$model" long.q --method runs --runs 100000000 > out6 2> err6 &
    pid=$!
    sleep $wait_seconds
    kill -INT $pid
    wait $pid
    status=$?
    [ $status = 130 ] && [ ! -s out6 ] && [ ! -s err6 ] || break
done
[ $status = 130 ] || fail "status $status after Ctrl-C"
grep -q 'interrupted: ' out6 || fail "no partial answer: $(cat out6)"
grep -q 'Verifying formula 2' out6 && fail "a query after the interruption was begun"
grep -q 'note: interrupted' err6 || fail "no note: $(cat err6)"
echo "ok"
