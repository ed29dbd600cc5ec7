#!/usr/bin/env bash
# Makes the synthetic measurements of docs/fit.md's walkthrough: the MAPK
# cascade's mean ERK and MEK levels under three conditions, from the
# network's own rate constants (the truth a fit should find), with
# Gaussian noise of a known sd; ERK as a lab reads it, in relative units
# (0.5 per level).
#
#   examples/make-fit-data.sh [BUILD_DIR]    (default: build)
#
# Writes examples/mapk-cascade.fit-data.tsv and
# examples/mapk-cascade.fit-conditions.tsv. It uses only quorvel and
# quorvel-verify: each condition's network is the example with one
# initial level changed, converted, run 1000 times (seed 42), and averaged
# at the measured times.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-fit-data.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
cp -R "$here/../templates" templates

# conditionId, the node changed, its initial level ("" for none)
conditions=("reference||" "ras-low|Ras-GTP|5" "pp2a-high|PP2A|10")

{
    printf 'conditionId\tRas-GTP\tPP2A\n'
    printf 'ras-low\t5\t\n'
    printf 'pp2a-high\t\t10\n'
} >"$here/mapk-cascade.fit-conditions.tsv"

printf 'observableId\tsimulationConditionId\ttime\tmeasurement\tnoiseParameters\n' >data.tsv
n=0
for entry in "${conditions[@]}"; do
    IFS='|' read -r id node level <<<"$entry"
    # The node's initialConcentration att, within its element only.
    awk -v node="$node" -v level="$level" '
        index($0, "<node label=\"" node "\"") { inside = node != "" }
        inside && /name="initialConcentration"/ { sub(/value="[^"]*"/, "value=\"" level "\"") }
        /<\/node>/ { inside = 0 }
        { print }' "$here/mapk-cascade.xgmml" >net.xgmml
    "$build/quorvel" net.xgmml >model.xml 2>/dev/null
    printf 'simulate 1000 [<=200] { ERK, MEK }\n' >runs.q
    "$build/quorvel-verify" model.xml runs.q --seed 42 --csv runs.csv >/dev/null
    # Each run's level at a time is the one its last firing at or before it left.
    n=$((n + 1))
    awk -F, -v id="$id" -v seed=$((7 + n)) '
        BEGIN { srand(seed); for (i = 1; i <= 10; i++) t[i] = 20 * i }
        function close_run(   i) { for (i = next_; i <= 10; i++) { erk[i] += e; mek[i] += m } runs++ }
        NR == 1 { for (i = 1; i <= NF; i++) { if ($i == "ERK") ce = i; if ($i == "MEK") cm = i }; next }
        {
            if ($1 != run || first == 0) { if (first) close_run(); first = 1; run = $1; next_ = 1 }
            while (next_ <= 10 && t[next_] < $2) { erk[next_] += e; mek[next_] += m; next_++ }
            e = $ce; m = $cm
        }
        function gauss() { return sqrt(-2 * log(1 - rand())) * cos(6.283185307179586 * rand()) }
        END {
            close_run()
            for (i = 1; i <= 10; i++) printf "MEK\t%s\t%d\t%.3f\t0.2\n", id, t[i], mek[i] / runs + 0.2 * gauss()
            for (i = 1; i <= 10; i++) printf "ERK\t%s\t%d\t%.3f\t0.1\n", id, t[i], 0.5 * erk[i] / runs + 0.1 * gauss()
        }' runs.csv >>data.tsv
done
mv data.tsv "$here/mapk-cascade.fit-data.tsv"
echo "wrote $here/mapk-cascade.fit-data.tsv and $here/mapk-cascade.fit-conditions.tsv"
