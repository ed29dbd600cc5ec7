#!/usr/bin/env bash
# The tables of an experiment do not depend on the threads (every run's
# stream is the seed's and its index's); and what quorvel-experiment
# leaves when it cannot finish: Ctrl-C during the
# runs (status 130, a note of what finished, no folder), a write that
# fails under a file size limit (status 5, no folder, no temporary file),
# and a gnuplot that fails (status 5, the folder of an earlier run as it
# was).
#
#   experiment-outputs.sh BINARY SOURCE_DIR
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$(cd "$2" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-experiment-outputs.XXXXXX") || exit 2
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2
cp -R "$src/templates" templates
cp "$src/examples/mapk-cascade.xgmml" net.xgmml
failed=0
fail() {
    echo "FAIL $1"
    failed=1
}
# Every entry of the folder but the inputs, one per line.
left() { find . -mindepth 1 -maxdepth 2 -not -path './templates*' -not -name net.xgmml -not -name err | sort; }

# One thread and three: the same bytes, over conditions and a scan.
for j in 1 3; do
    "$bin" net.xgmml --runs 300 -j $j --out "threads-$j" --no-plots --csv --format json \
        --condition 'slow:Ras-GTP (phosphorylation) Raf.k*=0.5' --scan 'MEK.levels=5:15:3:lin' >/dev/null 2>err ||
        { fail "threads $j"; cat err; }
done
for table in summary.tsv readouts.tsv readouts.json runs.csv; do
    cmp -s "threads-1/$table" "threads-3/$table" || fail "threads: $table differs between -j 1 and -j 3"
done
rm -rf threads-1 threads-3

# Ctrl-C once the program catches it (its handler is in /proc's SigCgt):
# whether it comes while the network is read or while the runs run, the
# program stops, says so and writes nothing.
"$bin" net.xgmml --runs 100000000 --no-plots 2>err &
pid=$!
for ((i = 0; i < 600; i++)); do
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    [ -n "$mask" ] && (( (16#$mask >> 1) & 1 )) && break
    sleep 0.05
done
sleep 0.3
kill -INT "$pid"
wait "$pid"
status=$?
[ "$status" = 130 ] || fail "interrupt: status $status, not 130"
grep -Eq '^quorvel-experiment: note: interrupted: (before the runs began|no condition finished; reference stopped after [0-9]+ runs of 100000000; 0 not begun); nothing was written$' err ||
    { fail "interrupt: the note"; cat err; }
[ -z "$(left)" ] || { fail "interrupt: left $(left)"; }

# A file size limit: the tables cannot be written whole.
(ulimit -f 8; exec "$bin" net.xgmml --runs 20 --grid 2000 --no-plots) >/dev/null 2>err
status=$?
[ "$status" = 5 ] || fail "file size limit: status $status, not 5"
grep -q '^quorvel-experiment: error: cannot write net-experiment/summary.tsv: File too large$' err || { fail "file size limit: the message"; cat err; }
[ -z "$(left)" ] || fail "file size limit: left $(left)"

# A gnuplot that fails, over an earlier run's folder with --force: that
# folder stays as it was.
"$bin" net.xgmml --runs 5 --no-plots >/dev/null 2>err || fail "the earlier run"
before=$(cat net-experiment/summary.tsv)
printf '#!/bin/sh\necho "no terminal" >&2\nexit 1\n' >broken-gnuplot
chmod +x broken-gnuplot
"$bin" net.xgmml --runs 7 --force --gnuplot ./broken-gnuplot >/dev/null 2>err
status=$?
[ "$status" = 5 ] || fail "failing gnuplot: status $status, not 5"
grep -q '^quorvel-experiment: error: cannot draw the plot timecourses.svg: gnuplot failed: no terminal$' err ||
    { fail "failing gnuplot: the message"; cat err; }
[ "$(cat net-experiment/summary.tsv)" = "$before" ] || fail "failing gnuplot: the earlier summary changed"
[ "$(left)" = "$(printf './broken-gnuplot\n./net-experiment\n./net-experiment/readouts.tsv\n./net-experiment/summary.tsv')" ] ||
    fail "failing gnuplot: left $(left)"

[ $failed = 0 ] && echo "ok   experiment outputs"
exit $failed
