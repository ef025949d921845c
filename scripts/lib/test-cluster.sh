#!/usr/bin/env bash
# Past one machine: the Slurm recipe (scripts/cluster/slurm, on a private one-node cluster)
# and the Dask recipe (scripts/cluster/dask_convert.py, a LocalCluster of worker processes
# converting through the Python package) on a few hundred documents, some damaged and some
# no documents at all: each input in the merged report once, outputs whole, the refused ones
# failed with their verdict and reason, nothing left running. Also that the README's recipes
# are the ones run here. Needs the package's venv of scripts/lib/test-python.sh.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$QAW_ROOT"

qaw_need_packages slurm-wlm munge python3-distributed python3
qaw_need_tools munged slurmctld slurmd sbatch
qaw=${QAW_COMMAND:-$QAW_ROOT/build/test/tools/qaw/qaw}
venv=$QAW_ROOT/build/python/venv
[ -x "$venv/bin/python" ] || bash scripts/lib/test-python.sh
work=$QAW_ROOT/build/cluster
rm -rf "$work"
mkdir -p "$work/archive" "$work/tmp"

echo "== cluster: the README's recipes are the ones these runs use"
/usr/bin/python3 - README.md scripts/cluster/slurm <<'PY'
import sys
readme, script = (open(p, encoding="utf-8").read() for p in sys.argv[1:])
recipe = script.split("# --- the README's recipe, word for word ---\n")[1].split(
    "# --- end of the recipe ---")[0]
if "```sh\n" + recipe + "```" not in readme:
    sys.exit("README.md does not show scripts/cluster/slurm's recipe word for word:\n" + recipe)
PY
# The Dask recipe's commands, as the scheduler run below gives them.
for command in 'python3 -m distributed.cli.dask_scheduler --host "$HOST" --port "$PORT" --no-dashboard' \
  'python3 -m distributed.cli.dask_worker "tcp://$HOST:$PORT" --nthreads 1 --nworkers 4 --no-dashboard' \
  'python3 scripts/cluster/dask_convert.py --scheduler "tcp://$HOST:$PORT" list.0 "$ARCHIVE" "$OUT" reports' \
  'qaw report reports/shard-*.jsonl'; do
  grep -qxF -- "$command" README.md || { echo "README.md lacks the Dask recipe's: $command" >&2; exit 1; }
done

echo "== cluster: a corpus of documents, damaged files and others"
for source in samples/*.markup tests/fixtures/fidelity.markup python/tests/markup/*.markup; do
  "$qaw" build "$source" -o "$work/$(basename "$source" .markup).qaw"
done
/usr/bin/python3 - "$work" "$qaw" <<'PY'
import json, os, subprocess, sys
work, qaw = sys.argv[1:]
sound = sorted(os.path.join(work, n) for n in os.listdir(work) if n.endswith(".qaw"))
paths, expected = [], {}
def put(folder, name, data):
    os.makedirs(os.path.join(work, "archive", folder), exist_ok=True)
    path = os.path.join(work, "archive", folder, name)
    with open(path, "wb") as f:
        f.write(data)
    paths.append(path)
for n in range(300):
    data = open(sound[n % len(sound)], "rb").read()
    name = f"doc {n}.qaw" if n % 50 else f"odd\nname {n}.qaw"
    if n % 10 == 3:
        data = data[: 40 + n % 200]                       # cut short
    elif n % 10 == 7:
        data = data[: len(data) // 2] + bytes(len(data) - len(data) // 2)  # zero-filled tail
    elif n % 25 == 11:
        data = b"Not a document at all.\n" * (1 + n % 5)
    put(f"box{n % 7}/folder{n % 3}", name, data)
for path in paths:
    line = subprocess.run([qaw, "check", "--json", path],
                          capture_output=True, timeout=60).stdout
    expected[path] = json.loads(line)["verdict"]
with open(os.path.join(work, "list"), "wb") as f:
    f.write(b"".join(os.fsencode(p) + b"\0" for p in paths))
json.dump(expected, open(os.path.join(work, "expected.json"), "w"))
counts = {v: list(expected.values()).count(v) for v in set(expected.values())}
print("corpus:", len(paths), "files,", counts)
PY

echo "== cluster: Slurm"
# Its own temporary folder: whatever ran from it must be gone afterwards.
QAW="$qaw" TMPDIR="$work/tmp" timeout 600 scripts/cluster/slurm "$work/list" "$work/archive" \
  "$work/slurm-out" "$work/slurm" 4 >"$work/slurm-summary" || true
head -9 "$work/slurm-summary"
grep -q "^inputs: 300$" "$work/slurm-summary"
/usr/bin/python3 tests/cluster/check_run.py "$qaw" "$work/list" "$work/expected.json" \
  "$work"/slurm/report-*.jsonl
if pgrep -f -- "$work/tmp" >/dev/null || [ -n "$(ls -A "$work/tmp")" ]; then
  echo "the Slurm run left something running or behind:" >&2
  pgrep -af -- "$work/tmp" >&2 || true
  exit 1
fi

echo "== cluster: Dask"
# In a session of its own: afterwards no process of that session may remain.
setsid --wait timeout 600 "$venv/bin/python" scripts/cluster/dask_convert.py --workers 4 \
  "$work/list" "$work/archive" "$work/dask-out" "$work/dask" >"$work/dask-reports" &
dask=$!
wait "$dask"
"$qaw" report "$work"/dask/shard-*.jsonl >"$work/dask-summary" || true
head -9 "$work/dask-summary"
grep -q "^inputs: 300$" "$work/dask-summary"
/usr/bin/python3 tests/cluster/check_run.py "$qaw" "$work/list" "$work/expected.json" \
  "$work"/dask/shard-*.jsonl
# Without job control the background job is no group leader, so setsid makes it the leader
# of a new session whose id is its process id. Exited processes the init process has yet to
# reap (state Z) run no more.
if [ -n "$(ps -o pid=,stat= -s "$dask" 2>/dev/null | awk '$2 !~ /^Z/')" ]; then
  echo "the Dask run left processes running:" >&2
  ps -o pid,cmd -s "$dask" >&2
  exit 1
fi

echo "== cluster: Dask's report lines are qaw's for the same inputs"
"$qaw" convert --files-from "$work/list" -0 --keep-tree "$work/archive" --outdir "$work/qaw-out" \
  --to text --report "$work/qaw.jsonl" 2>/dev/null || true
/usr/bin/python3 tests/cluster/compare_reports.py "$work/qaw.jsonl" "$work/qaw-out" \
  "$work/dask-out" "$work"/dask/shard-*.jsonl

echo "== cluster: Dask, the README's recipe against a scheduler and workers on 127.0.0.1"
HOST=127.0.0.1
PORT=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
ARCHIVE=$work/archive OUT=$work/scheduled-out
export HOST PORT ARCHIVE OUT
mkdir -p "$work/scheduled"
cp "$work/list" "$work/scheduled/list.0"
# The recipe names the script from the checkout's top folder.
ln -s "$QAW_ROOT/scripts" "$work/scheduled/scripts"
# python3 is the venv's, which has the package; each daemon in a session of its own.
(
  cd "$work/scheduled"
  export PATH=$venv/bin:$PATH
  setsid python3 -m distributed.cli.dask_scheduler --host "$HOST" --port "$PORT" --no-dashboard \
    >scheduler.log 2>&1 &
  echo $! >scheduler.pid
  setsid python3 -m distributed.cli.dask_worker "tcp://$HOST:$PORT" --nthreads 1 --nworkers 4 --no-dashboard \
    >worker.log 2>&1 &
  echo $! >worker.pid
)
stop_dask() {
  local pid
  for pid in $(cat "$work/scheduled/worker.pid" "$work/scheduled/scheduler.pid" 2>/dev/null); do
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$pid" 2>/dev/null || true
  done
}
trap stop_dask EXIT
(
  cd "$work/scheduled"
  export PATH=$venv/bin:$(dirname "$qaw"):$PATH
  timeout 600 python3 scripts/cluster/dask_convert.py --scheduler "tcp://$HOST:$PORT" list.0 "$ARCHIVE" "$OUT" reports \
    >/dev/null 2>dask.log || { cat dask.log >&2; exit 1; }
  qaw report reports/shard-*.jsonl >summary || true
)
grep -q "^inputs: 300$" "$work/scheduled/summary"
/usr/bin/python3 tests/cluster/check_run.py "$qaw" "$work/list" "$work/expected.json" \
  "$work"/scheduled/reports/shard-*.jsonl
stop_dask
trap - EXIT
for pid in $(cat "$work/scheduled/worker.pid" "$work/scheduled/scheduler.pid"); do
  if [ -n "$(ps -o pid=,stat= -s "$pid" 2>/dev/null | awk '$2 !~ /^Z/')" ]; then
    echo "the Dask scheduler or workers left processes running:" >&2
    ps -o pid,cmd -s "$pid" >&2
    exit 1
  fi
done
