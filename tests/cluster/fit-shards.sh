#!/usr/bin/env bash
# quorvel-fit's starts split into shards and merged, and its profile walks
# as a second stage of shards: the folder the merge writes is the
# one-machine fit's, byte for byte, for every N (N above the starts or the
# walks too, where shards have none) and each kind of fit; the seconds
# column of starts.tsv, a measured time, is the one exception, as it is
# between two runs on one machine. And the merge refuses, naming the file
# and writing nothing, every set of partials that is not one whole fit.
#   fit-shards.sh QUORVEL-FIT QUORVEL-MERGE SOURCE-DIR
set -uo pipefail
fit=$(readlink -f "$1") merge=$(readlink -f "$2") source_dir=$(readlink -f "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-fit-shards.XXXXXX") || exit 2
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 2
failed=0
bad() { echo "FAIL $*"; failed=1; }

cp "$source_dir/tests/e2e/quorvel-fit-cases/parameters-unknown-id/input.xgmml" net.xgmml
printf 'time\tT\n1\t1.6\n2\t2.7\n4\t4.1\n6\t5.0\n8\t5.5\n10\t5.7\n' > data.tsv

# The folders hold the same files, each the same bytes.
same_folder() {
  local one=$1 merged=$2 name=$3 f
  [ "$(ls -A "$one")" = "$(ls -A "$merged")" ] || { bad "$name: other files: $(ls -A "$merged")"; return; }
  for f in $(ls "$one"); do
    if [ "$f" = starts.tsv ]; then
      cmp -s <(cut -f 1-3,5- "$one/$f") <(cut -f 1-3,5- "$merged/$f") || bad "$name: $f differs"
    else
      cmp -s "$one/$f" "$merged/$f" || bad "$name: $f differs"
    fi
  done
}

# Shards I of N of a fit's words, at -j THREADS, into DIR.
shard_fit() {
  local dir=$1 n=$2 threads=$3; shift 3
  mkdir -p "$dir"
  for ((i = 0; i < n; i++)); do
    "$fit" "$@" -j "$threads" --shard "$i/$n" --partial "$dir/shard-$i.partial" > "$dir/out-$i" 2>&1 ||
      { bad "shard $i/$n of $dir: status $?: $(cat "$dir/out-$i")"; return; }
    [ -s "$dir/out-$i" ] && bad "shard $i/$n of $dir printed: $(cat "$dir/out-$i")"
  done
}

# Each kind of fit, on one machine, then as N shards for each N.
while IFS='|' read -r name ns args; do
  read -r -a words <<< "$args"
  "$fit" net.xgmml --data data.tsv "${words[@]}" --out "$name.one" -j 3 > "$name.out" 2>&1 ||
    { bad "$name on one machine: status $?: $(cat "$name.out")"; continue; }
  for n in $ns; do
    shard_fit "$name.$n" "$n" $((1 + n % 2)) net.xgmml --data data.tsv "${words[@]}" --out "$name.merged"
    "$merge" -j $((n % 3 + 1)) "$name.$n"/shard-*.partial > "$name.$n/merged" 2>&1 || { bad "$name, $n shards: merge status $?: $(cat "$name.$n/merged")"; continue; }
    same_folder "$name.one" "$name.merged" "$name, $n shards"
    rm -rf "$name.merged"
  done
done <<'CASES'
profiles|1 2 3 7|--fit e1.k --fit e2.k --runs 30 --starts 5 --seed 3
bobyqa without profiles|2 9|--fit e1.k --fit e2.k --runs 20 --starts 4 --local bobyqa --no-profiles
ode|3|--fit e1.k --simulator ode --starts 3
CASES

# Two stages: N1 shards of the starts, then N2 shards of the profile walks
# (two per fitted parameter) from the starts' folder, merged.
words=(net.xgmml --data data.tsv --fit e1.k --fit e2.k --runs 30 --starts 5 --seed 3 --out profiles.merged)
for ns in "2 3" "1 5" "3 3"; do
  read -r n1 n2 <<< "$ns"
  d="two.$n1.$n2"
  shard_fit "$d/starts" "$n1" 1 "${words[@]}"
  rm -f "$d/starts"/out-*
  mkdir -p "$d/walks"
  for ((i = 0; i < n2; i++)); do
    "$fit" "${words[@]}" -j 2 --shard "$i/$n2" --partial "$d/walks/$i.partial" --starts-from "$d/starts" > "$d/out" 2>&1 ||
      bad "walk shard $i/$n2 of $d: status $?: $(cat "$d/out")"
    [ -s "$d/out" ] && bad "walk shard $i/$n2 of $d printed: $(cat "$d/out")"
  done
  "$merge" "$d"/walks/*.partial > "$d/merged" 2>&1 || { bad "$d: merge status $?: $(cat "$d/merged")"; continue; }
  same_folder profiles.one profiles.merged "$n1 shards of the starts, $n2 of the walks"
  rm -rf profiles.merged
done
ls -A | grep -q '^\.' && bad "a hidden folder or file is left: $(ls -A)"

# GNU parallel's recipe, where it is installed.
if command -v parallel >/dev/null; then
  job=(net.xgmml --data data.tsv --fit e1.k --fit e2.k --runs 30 --starts 5 --seed 3 --out par.merged)
  parallel --will-cite -j 3 "$fit" "${job[@]}" --shard {}/3 --partial par-{}.partial ::: 0 1 2 &&
    "$merge" par-*.partial > par.out 2>&1 || bad "through GNU parallel: $(cat par.out)"
  same_folder profiles.one par.merged "through GNU parallel"
fi

# Refused: each case a set of partials, and what the one line of stderr
# says; status 3, and no folder written, hidden or not.
p=profiles.3
shard_fit other 3 1 net.xgmml --data data.tsv --fit e1.k --fit e2.k --runs 30 --starts 5 --seed 4 --out refused
mkdir -p cut && cp "$p/shard-1.partial" cut/cut.partial && truncate -s -5 cut/cut.partial
sed '2s/"start":0/"start":1/' "$p/shard-0.partial" > forged.partial
run_refusal() {
  local name=$1 want=$2; shift 2
  "$merge" "$@" > refused.out 2> refused.err; local status=$?
  [ "$status" = 3 ] || bad "$name: status $status, not 3: $(cat refused.err)"
  grep -q -- "$want" refused.err || bad "$name: stderr lacks \"$want\": $(cat refused.err)"
  [ "$(wc -l < refused.err)" = 1 ] || bad "$name: not one line of diagnostic: $(cat refused.err)"
  [ -s refused.out ] && bad "$name: a summary written"
  [ -e profiles.merged ] && bad "$name: the folder written"
}
run_refusal "a shard missing" "shard 1 of 3 missing" "$p/shard-0.partial" "$p/shard-2.partial"
run_refusal "a shard twice" "$p/shard-2.partial:1:1: error: shard 2 of 3 given twice" "$p"/shard-{0,1,2}.partial "$p/shard-2.partial"
run_refusal "another seed" "other/shard-1.partial:1:.*: error: a shard of another job" "$p/shard-0.partial" other/shard-1.partial "$p/shard-2.partial"
run_refusal "cut off" "cut/cut.partial:.*: error: cut off" "$p/shard-0.partial" cut/cut.partial "$p/shard-2.partial"
run_refusal "a forged start" "forged.partial:2:1: error: start 1 where start 0 comes next" forged.partial "$p"/shard-{1,2}.partial
cp two.2.3/starts/shard-0.partial starts.orig
sed -i '2s/"evaluations":[0-9]*/"evaluations":1/' two.2.3/starts/shard-0.partial
run_refusal "the starts changed under the walks" "not those the profile walks started from" two.2.3/walks/*.partial
mv starts.orig two.2.3/starts/shard-0.partial
mkdir -p mixed && cp two.2.3/walks/* mixed/ && cp two.3.3/walks/1.partial mixed/1.partial
run_refusal "walks from other starts" "mixed/1.partial:1:.*: error: a shard of another job" mixed/*.partial
cp data.tsv data.orig && echo '12	5.9' >> data.tsv
run_refusal "the data changed" "data.tsv is not the file the shards read" "$p"/shard-*.partial
mv data.orig data.tsv
# The converter's templates decide every evaluation's model too.
cp -R "$source_dir/templates" templates
shard_fit own-templates 2 1 net.xgmml --data data.tsv --fit e1.k --simulator ode --starts 2 --templates templates --out profiles.merged
echo >> templates/header.xml
run_refusal "the templates changed" "templates is not the folder the shards read" own-templates/shard-*.partial
ls -A | grep -q '^\.' && bad "a refusal left a hidden folder: $(ls -A)"

# A folder that holds files is refused as quorvel-fit refuses it, before
# the fit is finished, and kept as it was.
mkdir profiles.merged && echo keep > profiles.merged/notes
"$merge" "$p"/shard-*.partial > full.out 2> full.err; status=$?
[ "$status" = 5 ] || bad "a folder not empty: status $status, not 5"
grep -q "the folder profiles.merged is not empty; give --force" full.err || bad "a folder not empty: $(cat full.err)"
[ "$(ls -A profiles.merged)" = notes ] || bad "a folder not empty: it was changed: $(ls -A profiles.merged)"
# With the fit's --force, the files are put into it, beside what it held.
force=(net.xgmml --data data.tsv --fit e1.k --runs 20 --starts 2 --no-profiles)
"$fit" "${force[@]}" --out force.one > /dev/null 2>&1 || bad "the --force fit on one machine: status $?"
shard_fit forced 2 1 "${force[@]}" --out profiles.merged --force
"$merge" forced/shard-*.partial > forced.out 2>&1 || bad "--force: merge status $?: $(cat forced.out)"
[ "$(cat profiles.merged/notes)" = keep ] || bad "--force: what the folder held is lost"
rm profiles.merged/notes
same_folder force.one profiles.merged "--force"

# The shard's own command line.
while IFS='|' read -r name want args; do
  read -r -a words <<< "$args"
  "$fit" net.xgmml --data data.tsv --fit e1.k "${words[@]}" > cli.out 2> cli.err; status=$?
  [ "$status" = 1 ] || bad "$name: status $status, not 1"
  grep -q -- "$want" cli.err || bad "$name: stderr lacks \"$want\": $(cat cli.err)"
done <<'CASES'
index not below count|argument 6: error: --shard needs I/N|--shard 3/3 --partial p
no partial|--shard needs --partial FILE|--shard 0/2
partial alone|--partial is the file of a shard|--partial p
starts-from without a shard|--starts-from makes a shard of the profiles: give --shard|--starts-from two.2.3/starts
starts-from without profiles|and --no-profiles asks for none|--no-profiles --shard 0/2 --partial p --starts-from two.2.3/starts
CASES
# A folder of another fit's starts, refused before any walk is made.
"$fit" net.xgmml --data data.tsv --fit e1.k --shard 0/2 --partial p --starts-from two.2.3/starts > cli.out 2> cli.err; status=$?
[ "$status" = 4 ] || bad "another fit's starts: status $status, not 4"
grep -q "two.2.3/starts/shard-0.partial:1:.*: error: not a partial of this fit's starts" cli.err || bad "another fit's starts: $(cat cli.err)"
[ -e p ] && bad "a refused shard wrote its partial"

# Ctrl-C ends a shard with status 130 and no partial file.
"$fit" net.xgmml --data data.tsv --fit e1.k --fit e2.k --runs 500 --starts 1000 -j 1 --shard 0/2 --partial stopped.partial \
  > stopped.out 2> stopped.err &
pid=$!
sleep 2
kill -INT "$pid"
wait "$pid"
status=$?
pid=
[ "$status" = 130 ] || bad "Ctrl-C in a shard: status $status, not 130: $(cat stopped.err)"
grep -q "its partial file was not written" stopped.err || bad "Ctrl-C in a shard: $(cat stopped.err)"
[ -e stopped.partial ] && bad "Ctrl-C in a shard: a partial file written"

[ "$failed" = 0 ] && echo "ok: fit shards merge to the one-machine fit's folder, and what is not one fit is refused"
exit "$failed"
