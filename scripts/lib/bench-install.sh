#!/usr/bin/env bash
# Package install to first conversion, as an archivist meets it: apt-get install of the qaw
# and module packages, then the first `qaw convert` of the letter to text, pinned to one CPU
# (QAW_BENCH_CPU), medians of QAW_BENCH_RUNS runs, each after a purge. The reference, in the
# same run: the same conversion by the build's qaw. Installs into /usr: root (or sudo) only,
# and the packages are always purged.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/packages.sh"
cd "$QAW_ROOT"

runs=${QAW_BENCH_RUNS:-5}
cpu=${QAW_BENCH_CPU:-3}
((cpu < $(nproc))) || cpu=0
dir=build/packages
[ -f "$dir/packages/qaw_"*.deb ] 2>/dev/null || qaw_build_packages "$dir" >/dev/null
debs=("$PWD/$dir"/packages/qaw_*.deb "$PWD/$dir"/packages/libqawfilter[0-9]*_*.deb)
names=(qaw "$(dpkg-deb -f "${debs[1]}" Package)")
sample=$PWD/$dir/samples/letter.qaw
qaw_hold_system_install
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt_locked() { "${sudo[@]}" flock /tmp/qaw-apt.lock env DEBIAN_FRONTEND=noninteractive "$@"; }
purge() { apt_locked dpkg -P "${names[@]}" >/dev/null 2>&1 || true; }
trap purge EXIT
now() { date +%s.%N; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.6f", a - b}'; }
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

installs=() firsts=() totals=() references=()
for ((run = 0; run < runs; ++run)); do
  purge
  sync
  start=$(now)
  apt_locked taskset -c "$cpu" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${debs[@]}" >/dev/null 2>&1
  installed=$(now)
  (cd /tmp && taskset -c "$cpu" /usr/bin/qaw convert "$sample" --to text -o - >/dev/null)
  converted=$(now)
  ref_start=$(now)
  taskset -c "$cpu" "$dir/tools/qaw/qaw" convert "$sample" --to text -o - >/dev/null
  ref_end=$(now)
  installs+=("$(minus "$installed" "$start")")
  firsts+=("$(minus "$converted" "$installed")")
  totals+=("$(minus "$converted" "$start")")
  references+=("$(minus "$ref_end" "$ref_start")")
done
purge

m() { printf '%s\n' "$@" | median; }
install=$(m "${installs[@]}") first=$(m "${firsts[@]}") total=$(m "${totals[@]}")
reference=$(m "${references[@]}")
echo "== package install to first conversion (${names[*]}, CPU $cpu, medians of $runs runs)"
printf 'apt-get install ./qaw_*.deb ./libqawfilter*.deb: %.3f s\n' "$install"
printf 'first qaw convert letter.qaw --to text after it: %.4f s (build tree qaw, same run: %.4f s, ratio %.2f)\n' \
  "$first" "$reference" "$(awk -v a="$first" -v b="$reference" 'BEGIN {print a / b}')"
printf 'install to first conversion: %.3f s\n' "$total"
