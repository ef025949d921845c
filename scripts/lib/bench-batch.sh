#!/usr/bin/env bash
# Batches, as scripts/bench runs them: how long qaw takes to plan 1,000, 10,000 and 100,000
# inputs (a run whose last two inputs collide, so it plans everything and then refuses,
# writing nothing), files per second on 2,000 small documents at -j 1, 2, 4 and all
# processors (pinned with taskset to as many processors, against cp of the same files), and
# what flushing each output and its directory to disk costs per file (the directory's flush
# taken out by a preloaded fsync that skips directories, on the same binary).
# Usage: bench-batch.sh QAW WORKDIR [RUNS]
set -euo pipefail
qaw=$(realpath "$1")
work=$2/batch
runs=${3:-5}
mkdir -p "$work"
cores=$(nproc)

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# seconds COMMAND...: wall seconds of one run
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN {printf "%.4f\n", e - s}'
}

# The documents: one small document written by qaw build, copied N times.
printf 'Minutes of the meeting.\n\nThe archive keeps them all.\n' >"$work/small.markup"
"$qaw" build "$work/small.markup" -o "$work/small.qaw"
python3 - "$work" <<'PY'
import os, shutil, sys
work = sys.argv[1]
for n, folder in ((100000, "inputs"),):
    os.makedirs(os.path.join(work, folder), exist_ok=True)
    for i in range(n):
        path = os.path.join(work, folder, "d%06d.qaw" % i)
        if not os.path.exists(path):
            shutil.copyfile(os.path.join(work, "small.qaw"), path)
for d in ("clash-a", "clash-b"):
    os.makedirs(os.path.join(work, d), exist_ok=True)
    shutil.copyfile(os.path.join(work, "small.qaw"), os.path.join(work, d, "same.qaw"))
# The first 2,000 again, spread over 16 folders.
names = []
for i in range(2000):
    folder = os.path.join(work, "tree", "f%02d" % (i % 16))
    os.makedirs(folder, exist_ok=True)
    names.append(os.path.join(folder, "d%06d.qaw" % i))
    if not os.path.exists(names[-1]):
        shutil.copyfile(os.path.join(work, "small.qaw"), names[-1])
with open(os.path.join(work, "list-tree"), "wb") as f:
    f.write(b"".join(os.fsencode(name) + b"\0" for name in names))
# NUL-separated lists of the first N inputs; the planning lists end with the two that collide.
for n in (1000, 2000, 10000, 100000):
    names = [os.path.join(work, "inputs", "d%06d.qaw" % i) for i in range(n)]
    if n != 2000:
        names += [os.path.join(work, d, "same.qaw") for d in ("clash-a", "clash-b")]
    with open(os.path.join(work, "list-%d" % n), "wb") as f:
        f.write(b"".join(os.fsencode(name) + b"\0" for name in names))
PY

echo
echo "== planning a batch (the last two inputs collide: everything planned, nothing written)"
printf '%-10s %12s %16s\n' inputs seconds "us per input"
for n in 1000 10000 100000; do
  list="$work/list-$n"
  times=()
  for ((i = 0; i < runs; i++)); do
    times+=("$(seconds taskset -c 0 "$qaw" convert --files-from "$list" -0 --outdir "$work/planned")")
  done
  t=$(printf '%s\n' "${times[@]}" | median)
  printf '%-10s %12s %16.2f\n' "$n" "$t" "$(awk -v t="$t" -v n="$n" 'BEGIN {print t * 1e6 / n}')"
done
[ ! -e "$work/planned" ] || { echo "planning wrote something"; exit 1; }

echo
echo "== 2,000 small documents to text (medians of $runs runs; pinned to the first N processors)"
list="$work/list-2000"
printf '%-34s %10s %10s %12s\n' run seconds "files/s" "ms per file"
row() {
  local name=$1 t
  shift
  local times=()
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/out"
    mkdir -p "$work/out"
    times+=("$(seconds "$@")")
  done
  t=$(printf '%s\n' "${times[@]}" | median)
  printf '%-34s %10s %10.0f %12.3f\n' "$name" "$t" "$(awk -v t="$t" 'BEGIN {print 2000 / t}')" \
    "$(awk -v t="$t" 'BEGIN {print t * 1000 / 2000}')"
}
for j in 1 2 4 "$cores"; do
  pin="0-$((j - 1))"
  row "qaw -j $j" taskset -c "$pin" "$qaw" convert --files-from "$list" -0 --outdir "$work/out" -j "$j"
  row "qaw -j $j --no-sync" taskset -c "$pin" "$qaw" convert --files-from "$list" -0 \
    --outdir "$work/out" -j "$j" --no-sync
done
row "cp (reference, one process)" taskset -c 0 sh -c "xargs -0 cp -t '$work/out' <'$list'"
# One output directory serialises creating and renaming in the kernel; spread over 16 the
# same work scales on.
row "qaw -j $cores --no-sync, 16 folders" taskset -c "0-$((cores - 1))" "$qaw" convert \
  --files-from "$work/list-tree" -0 --outdir "$work/out" --keep-tree "$work/tree" -j "$cores" --no-sync

echo
echo "== what flushing costs per small file (2,000 documents, -j 1 pinned, medians of $runs runs)"
shim="$work/skip_directory_fsync.so"
cc -O2 -shared -fPIC -o "$shim" "$(dirname "$0")/skip_directory_fsync.c" -ldl
convert=("$qaw" convert --files-from "$list" -0 --outdir "$work/out" -j 1)
variants=("no flush (--no-sync)" "files flushed, not directories" "files and directories (default)")
# The three alternate within each repetition, so that a busy disk weighs on all alike.
rm -f "$work"/flush-*.times
for ((i = 0; i < runs; i++)); do
  for v in 0 1 2; do
    rm -rf "$work/out"
    mkdir -p "$work/out"
    case $v in
      0) t=$(seconds taskset -c 0 "${convert[@]}" --no-sync) ;;
      1) t=$(seconds env LD_PRELOAD="$shim" taskset -c 0 "${convert[@]}") ;;
      2) t=$(seconds taskset -c 0 "${convert[@]}") ;;
    esac
    echo "$t" >>"$work/flush-$v.times"
  done
done
for v in 0 1 2; do
  t=$(median <"$work/flush-$v.times")
  printf '%-34s %10s %10.0f %12.3f\n' "${variants[v]}" "$t" "$(awk -v t="$t" 'BEGIN {print 2000 / t}')" \
    "$(awk -v t="$t" 'BEGIN {print t * 1000 / 2000}')"
done
# A busy disk moves whole runs; the difference within each repetition moves less.
for pair in "1 0 the file's flush" "2 1 the directory's flush"; do
  read -r with without name <<<"$pair"
  d=$(paste "$work/flush-$with.times" "$work/flush-$without.times" | awk '{print $1 - $2}' | median)
  printf '%-34s %23s %12.3f\n' "$name, paired" "" "$(awk -v d="$d" 'BEGIN {print d * 1000 / 2000}')"
done
