#!/usr/bin/env bash
# The Python package, as scripts/bench runs it: the Dask recipe's files per second with 1, 2
# and 4 worker processes on the same 10,000 small documents (each run pinned to the same five
# processors: the workers and the scheduler); the package converting files in process
# against a qaw process per file, from one Python loop pinned to one processor; and text() of
# a 100 MB document against qaw convert --to text of it, whole processes pinned to one
# processor; and threads of one process reading eight 10 MB documents with text(), 1, 2 and 4
# threads pinned to four processors (the GIL is released while a document is read). Every figure is a median of RUNS, the runs alternating, and each ratio is taken
# in the same run. Outputs are not flushed to disk (--no-sync, sync=False): the disk's flushes
# are measured with the batches.
# Usage: bench-python.sh QAW MAKE_CORPUS WORKDIR [RUNS] [CPU]
set -euo pipefail
source "$(dirname "$0")/common.sh"
qaw=$(realpath "$1")
make_corpus=$(realpath "$2")
work=$(realpath -m "$3")/python
runs=${4:-5}
cpu=${5:-3}
cd "$QAW_ROOT"
qaw_need_packages python3-venv python3-pip python3-setuptools python3-wheel python3-pybind11 \
  pybind11-dev python3-dev python3-distributed
mkdir -p "$work"

# The package in a venv of Debian's interpreter, built in release mode.
venv=$work/venv
if [ ! -x "$venv/bin/python" ]; then
  /usr/bin/python3 -m venv --system-site-packages "$venv"
fi
QAW_PYTHON_BUILD_DIR=$QAW_ROOT/build/bench/python-package \
  "$venv/bin/pip" install --quiet --no-build-isolation --no-index ./python 2>/dev/null
python=$venv/bin/python
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN {printf "%.4f\n", e - s}'
}

printf 'Minutes of the meeting.\n\nThe archive keeps them all.\n' >"$work/small.markup"
"$qaw" build "$work/small.markup" -o "$work/small.qaw"
/usr/bin/python3 - "$work" <<'PY'
import os, shutil, sys
work = sys.argv[1]
names = []
for i in range(10000):
    folder = os.path.join(work, "archive", "f%02d" % (i % 16))
    os.makedirs(folder, exist_ok=True)
    names.append(os.path.join(folder, "d%05d.qaw" % i))
    if not os.path.exists(names[-1]):
        shutil.copyfile(os.path.join(work, "small.qaw"), names[-1])
for n in (2000, 10000):
    with open(os.path.join(work, "list-%d" % n), "wb") as f:
        f.write(b"".join(os.fsencode(name) + b"\0" for name in names[:n]))
PY

cores=$(nproc)
dask_cpus="0-4"
((cores >= 5)) || dask_cpus="0-$((cores - 1))"
echo "== Dask: files per second on 10,000 small documents (CPUs $dask_cpus, medians of $runs runs; the shards alone, and the whole run with the cluster's start)"
declare -A map_times run_times
for ((i = 0; i < runs; i++)); do
  for workers in 1 2 4; do
    rm -rf "$work/dask-out" "$work/dask-reports"
    start=$(date +%s.%N)
    line=$(taskset -c "$dask_cpus" "$python" scripts/cluster/dask_convert.py --workers "$workers" \
      --no-sync "$work/list-10000" "$work/archive" "$work/dask-out" "$work/dask-reports" \
      2>&1 >/dev/null | grep '^dask_convert: ')
    end=$(date +%s.%N)
    shard_seconds=${line##*: }
    map_times[$workers]+="${shard_seconds% s} "
    run_times[$workers]+="$(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f", e - s}') "
  done
done
"$qaw" report "$work"/dask-reports/shard-*.jsonl | grep -q '^converted: 10000$' ||
  { echo "bench-python: the Dask run did not convert every file" >&2; exit 1; }
one=$(tr ' ' '\n' <<<"${map_times[1]}" | grep . | median)
for workers in 1 2 4; do
  t=$(tr ' ' '\n' <<<"${map_times[$workers]}" | grep . | median)
  r=$(tr ' ' '\n' <<<"${run_times[$workers]}" | grep . | median)
  awk -v w="$workers" -v t="$t" -v r="$r" -v one="$one" -v each="${map_times[$workers]}" 'BEGIN {
    printf "%d worker%s  shards %6.3f s  %6.0f files/s  %.2fx one worker;  whole run %6.3f s  %5.0f files/s   (shards each: %s)\n",
      w, w == 1 ? " " : "s", t, 10000 / t, one / t, r, 10000 / r, each }'
done

echo
echo "== in process against a qaw process per file: 2,000 small documents to text, one Python loop (CPU $cpu, medians of $runs runs)"
cat >"$work/loop.py" <<'PY'
import os, subprocess, sys, time
import qawfilter
how, qaw, listing, out = sys.argv[1:]
paths = [os.fsdecode(n) for n in open(listing, "rb").read().split(b"\0") if n]
os.makedirs(out, exist_ok=True)
start = time.perf_counter()
for n, path in enumerate(paths):
    target = os.path.join(out, "%05d.txt" % n)
    if how == "binding":
        qawfilter.convert(path, to="text", out=target, sync=False)
    else:
        subprocess.run([qaw, "convert", path, "--to", "text", "-o", target, "--no-sync",
                        "--quiet"], check=True)
print("%.4f" % (time.perf_counter() - start))
PY
binding=() process=()
# Each run writes into an empty folder: replacing a file by a rename makes ext4 write the new
# one out at once (auto_da_alloc), which would weigh on whichever run came second.
for ((i = 0; i < runs; i++)); do
  rm -rf "$work/loop-out"
  binding+=("$(taskset -c "$cpu" "$python" "$work/loop.py" binding "$qaw" "$work/list-2000" "$work/loop-out")")
  rm -rf "$work/loop-out"
  process+=("$(taskset -c "$cpu" "$python" "$work/loop.py" process "$qaw" "$work/list-2000" "$work/loop-out")")
done
rm -rf "$work/loop-out"
b=$(printf '%s\n' "${binding[@]}" | median)
p=$(printf '%s\n' "${process[@]}" | median)
awk -v b="$b" -v p="$p" -v eb="${binding[*]}" -v ep="${process[*]}" 'BEGIN {
  printf "qawfilter.convert in process  %7.3f s  %6.0f files/s   (each: %s)\n", b, 2000 / b, eb
  printf "a qaw process per file        %7.3f s  %6.0f files/s   (each: %s)\n", p, 2000 / p, ep
  printf "in process / per process: %.1fx the files per second\n", p / b }'

echo
echo "== text() of a 100 MB document against qaw convert --to text (CPU $cpu, whole processes, medians of $runs runs)"
[ -f "$work/plain-100.qaw" ] || "$make_corpus" plain 100 "$work/plain-100.qaw" >/dev/null
text=() command=()
for ((i = 0; i < runs; i++)); do
  text+=("$(seconds taskset -c "$cpu" "$python" -c 'import sys, qawfilter
with qawfilter.open(sys.argv[1]) as doc: text = doc.text()' "$work/plain-100.qaw")")
  command+=("$(seconds taskset -c "$cpu" "$qaw" convert "$work/plain-100.qaw" --to text -o /dev/null)")
done
t=$(printf '%s\n' "${text[@]}" | median)
c=$(printf '%s\n' "${command[@]}" | median)
size=$(stat -c %s "$work/plain-100.qaw")
awk -v t="$t" -v c="$c" -v s="$size" -v et="${text[*]}" -v ec="${command[*]}" 'BEGIN {
  printf "qawfilter: open(...).text()     %7.3f s  %6.1f MB/s   (each: %s)\n", t, s / t / 1e6, et
  printf "qaw convert --to text -o /dev/null %5.3f s  %6.1f MB/s   (each: %s)\n", c, s / c / 1e6, ec
  printf "text() / qaw: %.2fx the time\n", t / c }'

echo
echo "== threads: text() of eight 10 MB documents from 1, 2 and 4 threads of one process (CPUs 0-3, medians of $runs runs)"
[ -f "$work/plain-10.qaw" ] || "$make_corpus" plain 10 "$work/plain-10.qaw" >/dev/null
cat >"$work/threads.py" <<'PY'
import shutil, sys, time
from concurrent.futures import ThreadPoolExecutor
import qawfilter
source, threads = sys.argv[1], int(sys.argv[2])
paths = []
for n in range(8):
    paths.append(f"{source}.{n}")
    shutil.copyfile(source, paths[-1])
def read(path):
    with qawfilter.open(path) as doc:
        return len(doc.text())
start = time.perf_counter()
with ThreadPoolExecutor(max_workers=threads) as pool:
    list(pool.map(read, paths))
print("%.4f" % (time.perf_counter() - start))
PY
declare -A thread_times
for ((i = 0; i < runs; i++)); do
  for threads in 1 2 4; do
    thread_times[$threads]+="$(taskset -c 0-3 "$python" "$work/threads.py" "$work/plain-10.qaw" "$threads") "
  done
done
one=$(tr ' ' '\n' <<<"${thread_times[1]}" | grep . | median)
for threads in 1 2 4; do
  t=$(tr ' ' '\n' <<<"${thread_times[$threads]}" | grep . | median)
  awk -v n="$threads" -v t="$t" -v one="$one" -v each="${thread_times[$threads]}" 'BEGIN {
    printf "%d thread%s  %6.3f s  %.2fx one thread   (each: %s)\n", n, n == 1 ? " " : "s", t, one / t, each }'
done
