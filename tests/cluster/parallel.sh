#!/usr/bin/env bash
# The job of job.sh as 4 shards run by GNU parallel, the recipe of
# docs/cluster.md, merged and compared byte for byte with the job on one
# machine; then the experiment of experiment-job.sh (conditions and a
# small scan) the same way, its merged folder against the one-machine one.
#   parallel.sh QUORVEL-VERIFY QUORVEL-MERGE SOURCE-DIR QUORVEL-EXPERIMENT
set -euo pipefail
verify=$(readlink -f "$1") merge=$(readlink -f "$2") source_dir=$(readlink -f "$3")
experiment=$(readlink -f "$4")
if ! command -v parallel >/dev/null; then
  echo "skipped: GNU parallel is not installed (Debian package parallel)"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-parallel.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/job.sh"
source "$(dirname "$0")/experiment-job.sh"
cd "$work"
parallel --will-cite -j 4 "$verify" "${job_args[@]}" --shard {}/4 --partial shard-{}.partial ::: 0 1 2 3
"$merge" shard-*.partial > answers
cmp one/answers answers
cmp one/runs.csv runs.csv
echo "ok: 4 shards through GNU parallel merged to the one-machine answers and CSV"

parallel --will-cite -q -j 4 "$experiment" "${experiment_args[@]}" --shard {}/4 --partial experiment-{}.partial ::: 0 1 2 3
"$merge" experiment-*.partial > summary
diff -r one-experiment experiment-out
sed 's#experiment-out/#one-experiment/#' summary | cmp one-summary -
echo "ok: an experiment's 4 shards through GNU parallel merged to the one-machine folder"
