#!/usr/bin/env bash
# Sharded jobs on one machine: the shards merged give the one-machine
# job's answers, CSV and plot byte for byte for every N (N above a query's
# runs too, where shards have none), with threads in the shards, and an
# E<> decided by runs; and the merge refuses, naming the file and writing
# nothing, every set of partial files that is not one whole job.
#   shards.sh QUORVEL-VERIFY QUORVEL-MERGE SOURCE-DIR
set -uo pipefail
verify=$(readlink -f "$1") merge=$(readlink -f "$2") source_dir=$(readlink -f "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-shards.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/job.sh" || exit 2
cd "$work" || exit 2
failed=0
bad() { echo "FAIL $*"; failed=1; }

# Shards I of N of `job_args` plus extra options, into DIR.
shard_job() {
  local dir=$1 n=$2; shift 2
  mkdir -p "$dir"
  for ((i = 0; i < n; i++)); do
    "$verify" "${job_args[@]}" "$@" --shard "$i/$n" --partial "$dir/shard-$i.partial" > "$dir/out-$i" 2>&1 ||
      { bad "shard $i/$n of $dir: status $?: $(cat "$dir/out-$i")"; return; }
    [ -s "$dir/out-$i" ] && bad "shard $i/$n of $dir printed: $(cat "$dir/out-$i")"
  done
}

for n in 1 2 3 4 7 13; do
  rm -f runs.csv
  shard_job "n$n" "$n" -j 2
  "$merge" n$n/shard-*.partial > "n$n/answers" 2> "n$n/err" || bad "merge of $n shards: status $?: $(cat "n$n/err")"
  cmp -s one/answers "n$n/answers" || bad "$n shards: the answers differ"
  cmp -s one/runs.csv runs.csv || bad "$n shards: the CSV differs"
done

# The plot, and an E<> tried by runs once the state budget runs out (the
# first E<> reached by run, the second never: the budget's answer, status 6).
printf 'E<> ERK > 4\nsimulate 9 [<=100] { ERK, MEK }\nE<> ERK > 1000\n' > reach.q
reach_args=(model.xml reach.q --seed 4 --max-states 3 --reach-runs 40 --reach-firings 2000 --plot band.svg)
"$verify" "${reach_args[@]}" > reach.one; one_status=$?
mv band.svg band.one.svg
[ "$one_status" = 6 ] || bad "the E<> job on one machine: status $one_status, not 6"
for n in 3 50; do
  mkdir -p "r$n"
  for ((i = 0; i < n; i++)); do "$verify" "${reach_args[@]}" --shard "$i/$n" --partial "r$n/$i.partial" || bad "E<> shard $i/$n"; done
  "$merge" r$n/*.partial > "r$n/answers"; status=$?
  [ "$status" = "$one_status" ] || bad "E<> job of $n shards: status $status, not $one_status"
  cmp -s reach.one "r$n/answers" || bad "E<> job of $n shards: the answers differ"
  cmp -s band.one.svg band.svg || bad "E<> job of $n shards: the plot differs"
  rm -f band.svg
done

# The query kinds made by runs beyond simulate and Pr: a sequential test
# and E[max] (made whole by the merge), two probabilities compared, the
# summary of a simulate, under each method.
printf 'Pr[<=50](<> ERK >= 3) >= 0.5\nPr[<=50](<> ERK >= 3)\nE[<=50; 200](max: ERK)\nPr[<=50](<> ERK >= 3) >= Pr[<=50](<> MEK >= 3)\nsimulate 30 [<=20] { ERK }\n' > kinds.q
for method in runs auto; do
  kinds_args=(model.xml kinds.q --method "$method" --summary --grid 5 --delta 0.02)
  "$verify" "${kinds_args[@]}" > "kinds.$method.one" || bad "the kinds job ($method) on one machine: status $?"
  mkdir -p "k$method"
  for i in 0 1 2; do "$verify" "${kinds_args[@]}" --shard "$i/3" --partial "k$method/$i.partial" || bad "kinds shard $i/3 ($method)"; done
  "$merge" k$method/*.partial > "k$method/answers" || bad "kinds merge ($method): status $?"
  cmp -s "kinds.$method.one" "k$method/answers" || bad "kinds job ($method) of 3 shards: the answers differ"
done

# A model whose runs fail: an E<> tried by runs keeps the reason, merged as
# on one machine; a simulate query's failure ends every shard as it ends
# the job (status 4, the same message) and leaves no partial file.
cp "$source_dir/tests/e2e/quorvel-verify-runs-cases/ill-formed/model.xml" ill.xml
echo 'E<> n > 100' > ill-reach.q
echo 'simulate 4 [<=10] { n }' > ill-simulate.q
ill_args=(ill.xml ill-reach.q --max-states 1 --reach-runs 9)
"$verify" "${ill_args[@]}" > ill.one; one_status=$?
grep -q "no runs were made: the model is ill-formed" ill.one || bad "the failing E<> runs on one machine: $(cat ill.one)"
mkdir ill
for i in 0 1 2; do "$verify" "${ill_args[@]}" --shard "$i/3" --partial "ill/$i.partial" || bad "failing E<> shard $i/3: status $?"; done
"$merge" ill/*.partial > ill.merged; status=$?
[ "$status" = "$one_status" ] || bad "failing E<> runs: merged status $status, not $one_status"
cmp -s ill.one ill.merged || bad "failing E<> runs: the merged answers differ"
"$verify" ill.xml ill-simulate.q > /dev/null 2> ill.err.one; one_status=$?
for i in 0 1 2; do
  "$verify" ill.xml ill-simulate.q --shard "$i/3" --partial "ill/s$i.partial" > ill.out 2> ill.err; status=$?
  [ "$status" = "$one_status" ] && [ "$status" = 4 ] || bad "failing simulate shard $i/3: status $status, not $one_status"
  cmp -s ill.err.one ill.err || bad "failing simulate shard $i/3: another message: $(cat ill.err)"
  [ -s ill.out ] && bad "failing simulate shard $i/3 printed answers"
  [ -e "ill/s$i.partial" ] && bad "failing simulate shard $i/3 wrote its partial file"
done

# Refused: each case a set of partials, the status, and what stderr says.
shard_job other 2 --seed 12
cp n4/shard-0.partial cut.partial && truncate -s -10 cut.partial
head -n 3 n4/shard-1.partial > short.partial   # whole lines, without the end line
sed 's/"build":"[^"]*"/"build":"0.0.1"/' n4/shard-2.partial > old-build.partial
echo 'not a partial' > text.partial
# A line the shard did not write, in a file that is otherwise whole.
sed '3s/"run":\([0-9]*\)/"run":9\1/' n3/shard-1.partial > forged.partial
run_refusal() {
  local name=$1 want_status=$2 want=$3; shift 3
  rm -f runs.csv
  "$merge" "$@" > refused.out 2> refused.err; local status=$?
  [ "$status" = "$want_status" ] || bad "$name: status $status, not $want_status: $(cat refused.err)"
  grep -q -- "$want" refused.err || bad "$name: stderr lacks \"$want\": $(cat refused.err)"
  [ -s refused.out ] && bad "$name: answers written"
  [ -e runs.csv ] && bad "$name: a CSV written"
  [ "$want_status" != 3 ] || [ "$(wc -l < refused.err)" = 1 ] || bad "$name: not one line of diagnostic: $(cat refused.err)"
}
run_refusal "a shard missing" 3 "quorvel-merge: error: shard 2 of 4 missing" n4/shard-{0,1,3}.partial
run_refusal "shards missing" 3 "shards 1, 2, 3 of 4 missing" n4/shard-0.partial
run_refusal "a shard twice" 3 "n4/shard-1.partial:1:1: error: shard 1 of 4 given twice" n4/shard-{0,1,2,3}.partial n4/shard-1.partial
run_refusal "another job" 3 "other/shard-1.partial:1:.*: error: a shard of another job than n2/shard-0.partial's" n2/shard-0.partial other/shard-1.partial
run_refusal "another count" 3 "one of 3 shards, where n4/shard-0.partial is one of 4" n4/shard-0.partial n3/shard-1.partial
run_refusal "cut off inside a line" 3 "cut.partial:.*: error: cut off" cut.partial n4/shard-{1,2,3}.partial
run_refusal "cut off at a line's end" 3 "short.partial:3:1: error: cut off" n4/shard-0.partial short.partial n4/shard-{2,3}.partial
run_refusal "another build" 3 "old-build.partial:1:1: error: written by quorvel 0.0.1" n4/shard-{0,1,3}.partial old-build.partial
run_refusal "not a partial" 3 "text.partial:1:1: error: expected an object" text.partial
run_refusal "a forged run" 3 "forged.partial:3:1: error: run 9" n3/shard-0.partial forged.partial n3/shard-2.partial
run_refusal "no such file" 2 "cannot open file" n4/shard-{0,1,2}.partial n4/shard-9.partial
cp model.xml model.orig && echo '<!-- changed -->' >> model.xml
run_refusal "the model changed" 3 "model.xml is not the file the shards read" n4/shard-*.partial
mv model.orig model.xml
run_refusal "no partials" 1 "no partial files given"

# The command line of a shard, each refused at its argument with status 1.
while IFS='|' read -r name want args; do
  read -r -a words <<< "$args"
  "$verify" "${job_args[@]}" "${words[@]}" > cli.out 2> cli.err; status=$?
  [ "$status" = 1 ] || bad "$name: status $status, not 1"
  grep -q -- "$want" cli.err || bad "$name: stderr lacks \"$want\": $(cat cli.err)"
done <<'CASES'
index not below count|argument 9: error: --shard needs I/N|--shard 4/4 --partial p
not a number|--shard needs I/N, two whole numbers|--shard a/4 --partial p
no partial|--shard needs --partial FILE|--shard 0/2
partial alone|--partial is the file of a shard|--partial p
an option the merge does not carry|argument 13: error: --stats is not carried to the merge of a sharded job|--shard 0/2 --partial p --stats
CASES
"$verify" model.xml --shard 0/2 --partial p > cli.out 2> cli.err
grep -q -- "--shard needs a query file" cli.err || bad "a shard without queries: $(cat cli.err)"
[ -e p ] && bad "a refused shard wrote its partial"

[ "$failed" = 0 ] && echo "ok: shards merge to the one-machine job, and what is not one job is refused"
exit "$failed"
