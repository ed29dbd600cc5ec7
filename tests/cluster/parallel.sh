#!/usr/bin/env bash
# The job of job.sh as 4 shards run by GNU parallel, the recipe of
# docs/cluster.md, merged and compared byte for byte with the job on one
# machine.
#   parallel.sh QUORVEL-VERIFY QUORVEL-MERGE SOURCE-DIR
set -euo pipefail
verify=$(readlink -f "$1") merge=$(readlink -f "$2") source_dir=$(readlink -f "$3")
if ! command -v parallel >/dev/null; then
  echo "skipped: GNU parallel is not installed (Debian package parallel)"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-parallel.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/job.sh"
cd "$work"
parallel --will-cite -j 4 "$verify" "${job_args[@]}" --shard {}/4 --partial shard-{}.partial ::: 0 1 2 3
"$merge" shard-*.partial > answers
cmp one/answers answers
cmp one/runs.csv runs.csv
echo "ok: 4 shards through GNU parallel merged to the one-machine answers and CSV"
