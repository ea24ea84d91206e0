#!/usr/bin/env bash
# Shards run by real job runners on one output folder: GNU parallel with the
# README's command, then a Slurm array of 4 tasks on a single-node Slurm of
# the test's own (munged, slurmctld and slurmd on ports of their own, all in
# a temporary folder, all ended by pid), once whole and once with a task
# killed half-way and requeued. Every page is in the folder's index once,
# with its view. Slurm needs root: without it that part says so and the test
# is skipped (exit 77), never passed.
set -u
velliper=$1/src/velliper
here=$(dirname "$0")
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$*"
  exit 1
}
pages=36

# The site, slow enough that a task can be caught half-way.
exec 3< <(exec python3 "$here/programs/page_site.py" 0.5)
pids+=($!)
read -r port <&3 || fail "the site did not start"
for i in $(seq 0 $((pages - 1))); do echo "http://127.0.0.1:$port/p$i.html"; done >"$work/list.txt"

# Every page once in the folder's index, its text beside it.
check_folder() {  # folder what
  local folder=$1 what=$2
  [[ -f $folder/index.jsonl ]] || fail "$what: no index"
  local count unique
  count=$(wc -l <"$folder/index.jsonl")
  unique=$(python3 -c '
import json, sys
seen = set()
for line in open(sys.argv[1]):
    record = json.loads(line)
    text = open(sys.argv[2] + "/" + record["folder"] + "/ExtractedText.txt").read()
    page = record["url"].rsplit("/p", 1)[1][:-5]
    assert record["error"] is None, record
    assert text == "page " + page + "\n", (record, text)
    seen.add(record["url"])
print(len(seen))' "$folder/index.jsonl" "$folder") || fail "$what: a record without its view"
  [[ $count -eq $pages && $unique -eq $pages ]] ||
    fail "$what: $count records of $unique pages, not $pages"
}

# GNU parallel, as the README gives it.
(cd "$work" && parallel -j 4 "$velliper" --dump -q --jobs=2 --urls=list.txt --shard={}/4 \
  --out=out ::: 0 1 2 3 >/dev/null) || fail "parallel: a shard failed"
check_folder "$work/out" "GNU parallel"

if ((EUID != 0)); then
  echo "skipped: a Slurm of the test's own needs root"
  exit 77
fi
for program in munged mungekey slurmctld slurmd sbatch; do
  command -v "$program" >/dev/null || PATH=$PATH:/usr/sbin
  command -v "$program" >/dev/null || fail "$program is missing: scripts/setup.sh installs it"
done

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
slurm=$work/slurm
mkdir -p "$slurm/state" "$slurm/spool" "$slurm/log"
chmod 700 "$slurm"
mungekey -c -k "$slurm/munge.key" || fail "mungekey failed"
munged -F -f --key-file="$slurm/munge.key" --socket="$slurm/munge.socket" \
  --pid-file="$slurm/munged.pid" --log-file="$slurm/log/munged.log" \
  --seed-file="$slurm/munged.seed" >"$slurm/log/munged.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -S $slurm/munge.socket ]] && break; sleep 0.1; done
[[ -S $slurm/munge.socket ]] || fail "munged did not start: $(cat "$slurm/log/munged.log")"

node=$(hostname -s)
cpus=$(nproc)
export SLURM_CONF=$slurm/slurm.conf
cat >"$SLURM_CONF" <<EOF
ClusterName=velliper-test
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$slurm/munge.socket
CredType=cred/munge
StateSaveLocation=$slurm/state
SlurmdSpoolDir=$slurm/spool
SlurmctldPidFile=$slurm/slurmctld.pid
SlurmdPidFile=$slurm/slurmd.pid
SlurmctldLogFile=$slurm/log/slurmctld.log
SlurmdLogFile=$slurm/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
JobRequeue=1
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
slurmctld -D -i >"$slurm/log/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -N "$node" >"$slurm/log/slurmd.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [[ $(sinfo -h -o %T 2>/dev/null) == idle* ]] && break
  sleep 0.2
done
[[ $(sinfo -h -o %T 2>/dev/null) == idle* ]] ||
  fail "Slurm did not come up: $(tail -5 "$slurm/log/slurmctld.log" "$slurm/log/slurmd.log")"

# Each task takes its shard from Slurm and writes into the one folder.
job_script=$work/dump.sh
cat >"$job_script" <<EOF
#!/bin/bash
exec "$velliper" --dump -q --urls="$work/list.txt" --shard=auto --out="\$1"
EOF
chmod +x "$job_script"

sbatch --wait --array=0-3 --cpus-per-task=2 -o "$work/task-%a.log" "$job_script" "$work/slurm-out" \
  >/dev/null || fail "the array job failed: $(cat "$work"/task-*.log)"
check_folder "$work/slurm-out" "a Slurm array"

# Task 2 killed half-way, then requeued: the folder ends the same.
job=$(sbatch --parsable --array=0-3 --cpus-per-task=2 -o "$work/again-%a.log" "$job_script" \
  "$work/again") || fail "sbatch failed"
for _ in $(seq 300); do
  lines=$(cat "$work/again/index.jsonl" 2>/dev/null | wc -l)
  [[ $(squeue -h -j "${job}_2" -o %T 2>/dev/null) == RUNNING && $lines -ge 3 ]] && break
  sleep 0.1
done
scancel --full --signal=KILL "${job}_2" || fail "scancel failed"
for _ in $(seq 100); do
  [[ -z $(squeue -h -j "${job}_2" -o %T 2>/dev/null) ]] && break
  sleep 0.1
done
left=$(wc -l <"$work/again/index.jsonl")
((left < pages)) || fail "task 2 was not caught half-way: $left pages of $pages"
# A requeued job waits a while before it may start again, unless told.
scontrol requeue "${job}_2" || fail "the requeue failed"
scontrol update JobId="${job}_2" StartTime=now || fail "the requeued task cannot start now"
for _ in $(seq 600); do
  [[ -z $(squeue -h -j "$job" 2>/dev/null) ]] && break
  sleep 0.2
done
[[ -z $(squeue -h -j "$job" 2>/dev/null) ]] || fail "the requeued job did not end"
check_folder "$work/again" "a Slurm array with a task killed and requeued"
# What a folder's index says of its pages, whatever the order of its lines.
pages_of() {
  python3 -c '
import json, sys
for line in sorted(open(sys.argv[1])):
    r = json.loads(line)
    print(r["url"], r["folder"], sorted(r["views"].items()))' "$1/index.jsonl"
}
[[ $(pages_of "$work/slurm-out") == "$(pages_of "$work/again")" ]] ||
  fail "the requeued run's index differs from the whole run's"
exit 0
