#!/usr/bin/env bash
# An experiment's shards on one machine: merged, the folder (tables, fit,
# runs.csv, plots) and the summary are the one-machine job's byte for byte
# for every N (N above the runs too, where shards have none of them), with
# other threads in the shards; and the merge refuses, naming the file and
# writing no folder, every set of partial files that is not one whole job.
#   experiment-shards.sh QUORVEL-EXPERIMENT QUORVEL-MERGE SOURCE-DIR
set -uo pipefail
experiment=$(readlink -f "$1") merge=$(readlink -f "$2") source_dir=$(readlink -f "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-experiment-shards.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/experiment-job.sh" || exit 2
cd "$work" || exit 2
failed=0
bad() { echo "FAIL $*"; failed=1; }

# Shards I of N of `experiment_args` plus extra options, into DIR.
shard_job() {
  local dir=$1 n=$2; shift 2
  mkdir -p "$dir"
  for ((i = 0; i < n; i++)); do
    "$experiment" "${experiment_args[@]}" "$@" --shard "$i/$n" --partial "$dir/shard-$i.partial" > "$dir/out-$i" 2>&1 ||
      { bad "shard $i/$n of $dir: status $?: $(cat "$dir/out-$i")"; return; }
    [ -s "$dir/out-$i" ] && bad "shard $i/$n of $dir printed: $(cat "$dir/out-$i")"
  done
  [ -e experiment-out ] && bad "shard of $dir wrote the folder"
}

for n in 1 2 3 11; do
  shard_job "n$n" "$n" -j $((n % 3 + 1))
  # The merge's own threads change nothing either.
  "$merge" -j $((n % 2 + 1)) n$n/shard-*.partial > "n$n/summary" 2> "n$n/err" || bad "merge of $n shards: status $?: $(cat "n$n/err")"
  diff -r one-experiment experiment-out > "n$n/diff" || bad "$n shards: the folders differ: $(head -5 "n$n/diff")"
  sed 's#experiment-out/#one-experiment/#' "n$n/summary" | cmp -s one-summary - || bad "$n shards: the summary differs"
  rm -rf experiment-out
done

# Refused: each case a set of partials, the status, and what stderr says.
shard_job other 2 --seed 12
cp n3/shard-1.partial cut.partial && truncate -s -10 cut.partial
# A condition's counts claimed for another block.
sed '0,/"begin":2,"end":4/s//"begin":1,"end":4/' n3/shard-1.partial > forged.partial
# A run of runs.csv that is not the next one, found once the folder is begun.
sed '0,/"run":3,/s//"run":9,/' n3/shard-1.partial > forged-run.partial
echo 'not a partial' > text.partial
run_refusal() {
  local name=$1 want_status=$2 want=$3; shift 3
  "$merge" "$@" > refused.out 2> refused.err; local status=$?
  [ "$status" = "$want_status" ] || bad "$name: status $status, not $want_status: $(cat refused.err)"
  grep -q -- "$want" refused.err || bad "$name: stderr lacks \"$want\": $(cat refused.err)"
  [ -s refused.out ] && bad "$name: a summary written"
  [ -e experiment-out ] && bad "$name: the folder written"
  ls -a | grep -q '^\.experiment-out' && bad "$name: a hidden folder left"
  [ "$(wc -l < refused.err)" = 1 ] || bad "$name: not one line of diagnostic: $(cat refused.err)"
}
run_refusal "a shard missing" 3 "quorvel-merge: error: shard 1 of 3 missing" n3/shard-{0,2}.partial
run_refusal "a shard twice" 3 "n3/shard-2.partial:1:1: error: shard 2 of 3 given twice" n3/shard-{0,1,2}.partial n3/shard-2.partial
run_refusal "another job" 3 "other/shard-1.partial:1:.*: error: a shard of another job than n2/shard-0.partial's" n2/shard-0.partial other/shard-1.partial
run_refusal "cut off" 3 "cut.partial:.*: error: cut off" n3/shard-0.partial cut.partial n3/shard-2.partial
run_refusal "a forged block" 3 "forged.partial:[0-9]*:1: error: a block that is not this shard's" n3/shard-0.partial forged.partial n3/shard-2.partial
run_refusal "a forged run" 3 "forged-run.partial:[0-9]*:1: error: run 9 where run 3 comes next" n3/shard-0.partial forged-run.partial n3/shard-2.partial
run_refusal "not a partial" 3 "text.partial:1:1: error: expected an object" text.partial
for input in net.xgmml measured.tsv; do
  cp "$input" saved && echo >> "$input"
  run_refusal "$input changed" 3 "error: $input is not the file the shards read" n3/shard-*.partial
  mv saved "$input"
done
# The converter's templates decide the models too.
cp templates/header.xml saved && echo >> templates/header.xml
run_refusal "the templates changed" 3 "error: templates is not the folder the shards read" n3/shard-*.partial
mv saved templates/header.xml
mkdir experiment-out && touch experiment-out/mine
"$merge" n3/shard-*.partial > refused.out 2> refused.err; status=$?
[ "$status" = 5 ] && grep -q "experiment-out.*not empty" refused.err || bad "a folder in the way: status $status: $(cat refused.err)"
[ "$(ls experiment-out)" = mine ] || bad "a folder in the way: changed to $(ls experiment-out)"
# With the job's --force the merge writes into it, as the job would.
rm -rf experiment-out
shard_job forced 2 --force
mkdir experiment-out && touch experiment-out/mine
"$merge" forced/shard-*.partial > forced/summary 2> forced/err || bad "a forced merge: status $?: $(cat forced/err)"
[ -e experiment-out/mine ] || bad "a forced merge removed a file not its own"
rm experiment-out/mine
diff -r one-experiment experiment-out > forced/diff || bad "a forced merge: the folders differ: $(head -5 forced/diff)"
rm -rf experiment-out

# The command line of a shard, each refused at its argument with status 1.
while IFS='|' read -r name want args; do
  read -r -a words <<< "$args"
  "$experiment" net.xgmml --no-plots "${words[@]}" > cli.out 2> cli.err; status=$?
  [ "$status" = 1 ] || bad "$name: status $status, not 1"
  grep -q -- "$want" cli.err || bad "$name: stderr lacks \"$want\": $(cat cli.err)"
done <<'CASES'
index not below count|argument 3: error: --shard needs I/N|--shard 2/2 --partial p
no partial|--shard needs --partial FILE|--shard 0/2
partial alone|--partial is the file of a shard|--partial p
the ODE's one solution|argument 3: error: --simulator ode makes no runs to split into shards|--simulator ode --shard 0/2 --partial p
the exact distribution|argument 3: error: --simulator exact makes no runs to split into shards|--simulator exact --shard 1/2 --partial p
CASES
[ -e p ] && bad "a refused shard wrote its partial"

# Ctrl-C once the shard catches it (its handler is in /proc's SigCgt):
# status 130, a note, and no partial file.
"$experiment" net.xgmml --no-plots --runs 100000000 --shard 1/2 --partial stopped.partial 2> stopped.err &
pid=$!
for ((i = 0; i < 600; i++)); do
  mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
  [ -n "$mask" ] && (( (16#$mask >> 1) & 1 )) && break
  sleep 0.05
done
sleep 0.3
kill -INT "$pid"
wait "$pid"; status=$?
[ "$status" = 130 ] || bad "an interrupted shard: status $status, not 130"
grep -q "quorvel-experiment: note: interrupted" stopped.err || bad "an interrupted shard: $(cat stopped.err)"
ls -a | grep -q stopped.partial && bad "an interrupted shard left its partial file"

[ "$failed" = 0 ] && echo "ok: an experiment's shards merge to the one-machine folder, and what is not one job is refused"
exit "$failed"
