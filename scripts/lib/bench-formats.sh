#!/usr/bin/env bash
# Output formats, as scripts/bench runs them: time and peak memory of `qaw convert` to text,
# HTML, ODT and events at 1, 10 and 100 MB (the plain corpus), the four formats of a size
# run in turn in one process_time run pinned to one CPU, medians of RUNS runs; HTML against
# text (CPU time ratio, memory difference), ODT per MB, events against text; then a one-page
# document converted to text against `cat` of it, 200 runs each in turn.
# Usage: bench-formats.sh QAW PROCESS_TIME MAKE_CORPUS SAMPLES_DIR WORKDIR RUNS CPU
set -euo pipefail
qaw=$(realpath "$1")
process_time=$2 make_corpus=$3 samples=$4 work=$5/formats runs=$6 cpu=$7
mkdir -p "$work"

echo "== output formats by document size (CPU $cpu, medians of $runs runs, in turn)"
printf '%-8s %-7s %10s %10s %10s   %s\n' size format "wall s" "cpu s" "peak MB" "against text"
for mb in 1 10 100; do
  document=$work/plain-$mb.qaw
  "$make_corpus" plain "$mb" "$document" >/dev/null
  commands=()
  for to in text html odt events; do
    commands+=(-- "$qaw" convert "$document" --to "$to" -o -)
  done
  taskset -c "$cpu" "$process_time" "$runs" "${commands[@]}" >"$work/times-$mb"
  # Lines in the order of the commands: wall, cpu, peak memory, then the command.
  read -r _ text_cpu text_peak _ <"$work/times-$mb"
  while read -r wall cpu_s peak command; do
    to=$(sed 's/.* --to \([a-z]*\) .*/\1/' <<<"$command")
    # Ratios of CPU time, which other processes on the machine disturb least.
    against=$(awk -v c="$cpu_s" -v t="$text_cpu" -v p="$peak" -v q="$text_peak" -v mb="$mb" \
      -v to="$to" 'BEGIN {
        line = sprintf("cpu %.2fx, memory %+.1f MB", c / t, p - q)
        if (to == "odt") line = line sprintf("; %.3f cpu s and %.1f MB peak per MB", c / mb, p / mb)
        print line }')
    printf '%-8s %-7s %10.3f %10.3f %10.1f   %s\n' "$mb MB" "$to" "$wall" "$cpu_s" "$peak" "$against"
  done <"$work/times-$mb"
  [ "$mb" = 1 ] || rm -f "$document"
done

echo
echo "== a one-page document to text against cat of it (CPU $cpu, medians of 200 runs, in turn)"
letter=$samples/letter.qaw
taskset -c "$cpu" "$process_time" 200 -- cat "$letter" -- "$qaw" convert "$letter" --to text -o - \
  >"$work/small"
{
  read -r cat_wall cat_cpu _
  read -r qaw_wall qaw_cpu _
} <"$work/small"
awk -v cw="$cat_wall" -v cc="$cat_cpu" -v qw="$qaw_wall" -v qc="$qaw_cpu" -v size="$(stat -c %s "$letter")" 'BEGIN {
  printf "%-28s %8.3f ms wall %8.3f ms cpu\n", "cat (" size " bytes)", cw * 1000, cc * 1000
  printf "%-28s %8.3f ms wall %8.3f ms cpu\n", "qaw convert --to text", qw * 1000, qc * 1000
  printf "%-28s %8.2fx wall %8.2fx cpu\n", "qaw against cat", qw / cw, qc / cc }'
