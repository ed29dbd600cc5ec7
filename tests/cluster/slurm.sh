#!/usr/bin/env bash
# A job run as a Slurm job array of 4 shards and a dependent merge on a
# one-node cluster this test starts (munged, slurmctld, slurmd from
# Debian's slurm-wlm and munge), compared byte for byte with the same job
# on one machine. As root only; inside a network namespace of its own
# where the system allows one, so that the daemons' ports meet nothing.
# Then an experiment's conditions and small scan, as 4 shards and a merge
# of the folder; and a fit's starts as 3 shards, its profile walks as a
# second array of 2, and the merge of its folder.
#   slurm.sh QUORVEL-VERIFY QUORVEL-MERGE QUORVEL-SLURM SOURCE-DIR QUORVEL-EXPERIMENT QUORVEL-FIT
set -euo pipefail
verify=$(readlink -f "$1") merge=$(readlink -f "$2") slurm=$(readlink -f "$3") source_dir=$(readlink -f "$4")
experiment=$(readlink -f "$5") fit=$(readlink -f "$6")

if [ "$(id -u)" != 0 ]; then
  echo "skipped: a Slurm cluster of one node needs root to start (slurmd runs jobs as their users)"
  exit 77
fi
for program in munged slurmctld slurmd sbatch squeue python3; do
  if ! command -v "$program" >/dev/null; then
    echo "skipped: $program is not installed (scripts/install-deps installs slurm-wlm and munge)"
    exit 77
  fi
done
if [ -z "${QUORVEL_SLURM_NETNS:-}" ] && unshare -n true 2>/dev/null; then
  exec env QUORVEL_SLURM_NETNS=1 unshare -n "$BASH" "$0" "$@"
fi
if [ -n "${QUORVEL_SLURM_NETNS:-}" ]; then
  # Slurm binds its ports through getaddrinfo, which wants an address
  # beside loopback's; this one exists only inside the namespace.
  ip link set lo up
  ip addr add 10.254.254.1/32 dev lo
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-slurm.XXXXXX")
chmod 700 "$work"
pids=()
stop() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -n "${QUORVEL_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap stop EXIT
fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do [ -f "$log" ] && { echo "--- $log"; tail -n 30 "$log"; }; done
  exit 1
}

# munge: a key of our own and a socket where nothing else looks.
mkdir -p "$work/munge"
head -c 1024 /dev/urandom > "$work/munge/key"
chmod 400 "$work/munge/key"
munged --foreground --force --socket="$work/munge/socket" --key-file="$work/munge/key" \
  --pid-file="$work/munge/pid" --seed-file="$work/munge/seed" --log-file="$work/munged.log" \
  > "$work/munged.out" 2>&1 &
pids+=($!)

# Two ports free now on 127.0.0.1.
read -r ctld_port d_port < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')
host=$(hostname -s)
mkdir -p "$work/state" "$work/spool"
export SLURM_CONF=$work/slurm.conf
cat > "$SLURM_CONF" <<CONF
ClusterName=quorveltest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$d_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge/socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SlurmdParameters=config_overrides
ReturnToService=2
MpiDefault=none
SwitchType=switch/none
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=quorvel Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
for i in $(seq 50); do [ -S "$work/munge/socket" ] && break; sleep 0.1; done
[ -S "$work/munge/socket" ] || fail "munged did not start"
slurmctld -D -f "$SLURM_CONF" >> "$work/slurmctld.log" 2>&1 &
pids+=($!)
slurmd -D -f "$SLURM_CONF" >> "$work/slurmd.log" 2>&1 &
pids+=($!)
up=
echo "daemons started" >&2
for i in $(seq 300); do
  if sinfo -h -o %T 2>/dev/null | grep -qE '^(idle|mixed|allocated)'; then up=1; break; fi
  sleep 0.2
done
[ -n "$up" ] || fail "the node did not come up"

source "$(dirname "$0")/job.sh"
source "$(dirname "$0")/experiment-job.sh"
cd "$work"
submitted=$("$slurm" --shards 4 --dir slurm-job --bin "$(dirname "$verify")" --time=10 \
  --output="$work/slurm-%A_%a.log" -- "${job_args[@]}") || fail "quorvel-slurm: $submitted"
echo "$submitted"
merge_job=$(echo "$submitted" | sed -n 's/.*merge: job \([0-9]*\).*/\1/p')
[ -n "$merge_job" ] || fail "no merge job id in: $submitted"
# Done when the merge leaves the queue; the test's time limit bounds the wait.
for i in $(seq 1200); do squeue -h -j "$merge_job" 2>/dev/null | grep -q . || break; sleep 0.5; done
[ -f slurm-job/answers ] || fail "the merge wrote no answers"
ls slurm-job/shard-{0,1,2,3}.partial > /dev/null || fail "a shard's partial file is missing"
cmp one/answers slurm-job/answers || fail "the merged answers differ from the one-machine job's"
cmp one/runs.csv runs.csv || fail "the merged CSV differs from the one-machine job's"
echo "ok: 4 shards on Slurm merged to the one-machine answers and CSV"

submitted=$("$slurm" --shards 4 --experiment --dir slurm-experiment --bin "$(dirname "$experiment")" --time=10 \
  --output="$work/slurm-%A_%a.log" -- "${experiment_args[@]}") || fail "quorvel-slurm --experiment: $submitted"
echo "$submitted"
merge_job=$(echo "$submitted" | sed -n 's/.*merge: job \([0-9]*\).*/\1/p')
[ -n "$merge_job" ] || fail "no merge job id in: $submitted"
for i in $(seq 1200); do squeue -h -j "$merge_job" 2>/dev/null | grep -q . || break; sleep 0.5; done
[ -f slurm-experiment/summary ] || fail "the experiment's merge wrote no summary"
diff -r one-experiment experiment-out || fail "the merged folder differs from the one-machine experiment's"
sed 's#experiment-out/#one-experiment/#' slurm-experiment/summary | cmp one-summary - ||
  fail "the merged summary differs from the one-machine experiment's"
echo "ok: an experiment's 4 shards on Slurm merged to the one-machine folder"
# A fit with profiles: the folder as on one machine but for the measured
# seconds of starts.tsv (its fourth column).
cp "$source_dir/tests/e2e/quorvel-fit-cases/parameters-unknown-id/input.xgmml" fit-net.xgmml
printf 'time\tT\n1\t1.6\n2\t2.7\n4\t4.1\n6\t5.0\n8\t5.5\n10\t5.7\n' > fit-data.tsv
fit_args=(fit-net.xgmml --data fit-data.tsv --fit e1.k --fit e2.k --runs 30 --starts 5 --seed 3 --profiles)
"$fit" "${fit_args[@]}" --out one-fit > /dev/null 2>&1 || fail "the fit on one machine: status $?"
submitted=$("$slurm" --shards 3 --fit --walks 2 --dir slurm-fit --bin "$(dirname "$fit")" --time=10 \
  --output="$work/slurm-%A_%a.log" -- "${fit_args[@]}" --out fit-out) || fail "quorvel-slurm --fit: $submitted"
echo "$submitted"
merge_job=$(echo "$submitted" | sed -n 's/.*merge: job \([0-9]*\).*/\1/p')
[ -n "$merge_job" ] || fail "no merge job id in: $submitted"
for i in $(seq 1200); do squeue -h -j "$merge_job" 2>/dev/null | grep -q . || break; sleep 0.5; done
[ -f slurm-fit/summary ] || fail "the fit's merge wrote no summary"
ls slurm-fit/starts/shard-{0,1,2}.partial slurm-fit/walks/shard-{0,1}.partial > /dev/null ||
  fail "a stage's partial file is missing"
[ "$(ls one-fit)" = "$(ls fit-out)" ] || fail "the merged fit has other files: $(ls fit-out)"
for f in $(ls one-fit); do
  if [ "$f" = starts.tsv ]; then
    cmp -s <(cut -f 1-3,5- one-fit/$f) <(cut -f 1-3,5- fit-out/$f)
  else
    cmp -s one-fit/$f fit-out/$f
  fi || fail "the merged fit's $f differs from the one-machine fit's"
done
echo "ok: a fit's 3 shards of starts and 2 of walks on Slurm merged to the one-machine folder"
