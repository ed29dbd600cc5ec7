#!/usr/bin/env bash
# What a user sees of stochastic runs beyond standard output: the CSV, the
# plot, the same output for a seed whatever the threads, the error without
# gnuplot, and Ctrl-C.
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

# Ctrl-C: the runs stop, the answer covers those finished, status 130.
# A Ctrl-C before the runs began ends the program as the signal does,
# with nothing written; a loaded machine can take more than a second to
# get there, so such a try is made again after a longer wait.
printf 'Pr[<=100000](<> ERK > 20)\nE<> ERK > 0\n' > long.q
for wait_seconds in 1 2 4 8 16; do
    "$bin" "$model" long.q --runs 100000000 > out6 2> err6 &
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
