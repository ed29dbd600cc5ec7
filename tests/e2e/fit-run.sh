#!/usr/bin/env bash
# Whole fits of a small network by quorvel-fit:
#   fit-run.sh QUORVEL_FIT CASES_DIR
# the outputs written, the fitted network differing from the input only in
# the fitted values, the input untouched, a second fit into the same
# folder refused without --force, and Ctrl-C keeping the best found so far.
set -u
fit=$1
network=$2/parameters-unknown-id/input.xgmml
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-fit.XXXXXX") || exit 2
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2
failed=0
fail() { echo "FAIL $*"; failed=1; }

cp "$network" net.xgmml
cp net.xgmml original.xgmml
printf 'time\tT\n1\t1.6\n2\t2.7\n4\t4.1\n6\t5.0\n8\t5.5\n10\t5.7\n' > data.tsv

"$fit" net.xgmml --data data.tsv --fit e1.k --fit e2.k --runs 50 --starts 3 -j 2 >out.txt 2>err.txt
status=$?
[ $status = 0 ] || fail "fit: status $status: $(cat err.txt)"
for f in parameters.tsv starts.tsv net-fitted.xgmml waterfall.svg waterfall.png fit.svg fit.png profiles.svg profiles.png; do
    [ -s "net-fit/$f" ] || fail "fit: net-fit/$f is missing"
done
[ "$(ls -A net-fit | grep -c '^\.')" = 0 ] || fail "fit: a temporary file is left: $(ls -A net-fit)"
cmp -s net.xgmml original.xgmml || fail "fit: the input was changed"
head -1 net-fit/parameters.tsv | grep -qx $'parameterId\testimate\tlower95\tupper95\tidentifiable\tparameterScale\tlowerBound\tupperBound\tnominalValue' ||
    fail "fit: parameters.tsv header: $(head -1 net-fit/parameters.tsv)"
[ "$(wc -l <net-fit/starts.tsv)" = 4 ] || fail "fit: starts.tsv has not 3 starts"
grep -q '^e1.k  ' out.txt || fail "fit: the summary names no e1.k: $(cat out.txt)"
# Only the two k values differ: two lines each way, each holding name="k".
changed=$(diff original.xgmml net-fit/net-fitted.xgmml | grep '^[<>]')
[ "$(grep -c . <<<"$changed")" = 4 ] || fail "fit: the fitted network differs in more than the two values: $changed"
grep -v 'name="k"' <<<"$changed" | grep -q . && fail "fit: a line other than a k differs: $changed"
grep -q '<svg' net-fit/fit.svg || fail "fit: fit.svg is no SVG"

"$fit" net.xgmml --data data.tsv --fit e1.k --runs 50 --starts 2 >out2.txt 2>err2.txt
status=$?
[ $status = 1 ] || fail "again: status $status, not 1"
grep -q 'is not empty; give --force' err2.txt || fail "again: $(cat err2.txt)"
"$fit" net.xgmml --data data.tsv --fit e1.k --runs 50 --starts 2 --no-profiles --force >out3.txt 2>err3.txt
status=$?
[ $status = 0 ] || fail "--force: status $status: $(cat err3.txt)"
grep -q 'NA	NA	NA' net-fit/parameters.tsv || fail "--no-profiles: intervals given: $(cat net-fit/parameters.tsv)"

# Ctrl-C while the starts run: the best so far written, said so, status 130.
"$fit" net.xgmml --data data.tsv --fit e1.k --fit e2.k --runs 500 --starts 1000 -j 1 --out stopped >out4.txt 2>err4.txt &
pid=$!
for _ in $(seq 1 600); do
    [ -s out4.txt ] && break
    sleep 0.1
done
sleep 3
kill -INT "$pid"
wait "$pid"
status=$?
pid=
[ $status = 130 ] || fail "Ctrl-C: status $status, not 130: $(cat err4.txt)"
grep -q 'interrupted: the results are the best found so far' err4.txt || fail "Ctrl-C: $(cat err4.txt)"
[ -s stopped/parameters.tsv ] && [ -s stopped/net-fitted.xgmml ] || fail "Ctrl-C: the best so far was not written"
grep -q '	stopped' stopped/starts.tsv || fail "Ctrl-C: no start says it was stopped"

[ $failed = 0 ] && echo "ok   fit runs"
exit $failed
