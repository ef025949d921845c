#!/usr/bin/env bash
# Compares the module's ABI with the released one kept in packaging/abi/: abidw describes the
# build (the public header's types only, no paths, locations or compiler details, so that a
# build of another type or compiler describes the same ABI), abidiff compares. A removed or
# changed function, variable or symbol version, or another SONAME, breaks hosts and fails;
# an addition is reported and passes. With --update the description replaces the baseline
# (at a release that adds to the ABI).
# Usage: check_abi.sh MODULE SOURCE_DIR BASELINE [--update]
set -euo pipefail
module=$1 root=$(cd "$2" && pwd) baseline=$3 update=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

abidw --no-corpus-path --no-comp-dir-path --no-show-locs --type-id-style hash \
  --headers-dir "$root/include/qaw" --drop-private-types "$module" |
  sed "s|path='$root/|path='|" >"$work/current.abi"
if [ "$update" = --update ]; then
  cp "$work/current.abi" "$baseline"
  echo "baseline written: $baseline"
  exit 0
fi
grep -q '<function-decl' "$work/current.abi" ||
  echo "note: $module has no debug information: only its symbols are compared" >&2

status=0
abidiff --no-show-locs "$baseline" "$work/current.abi" >"$work/report" || status=$?
if ((status & 3)); then
  cat "$work/report" >&2
  echo "abidiff could not compare $module with $baseline (status $status)" >&2
  exit 1
fi
if ((status == 0)); then
  echo "ABI as released ($(basename "$baseline"))"
  exit 0
fi
# Status 4 alone is any change, 8 an incompatible one; a changed function or variable (a
# parameter's type, a structure's size) comes with 4 alone, so the summaries are read too.
changed=$(awk '/^(Functions|Variables) changes summary:/ {n += $6} END {print n + 0}' "$work/report")
if ((status & 8)) || ((changed > 0)) || grep -q 'SONAME changed' "$work/report"; then
  cat "$work/report" >&2
  echo "ABI BREAK: $module is incompatible with the released ABI ($baseline)" >&2
  exit 1
fi
cat "$work/report"
echo "ABI additions over the released ABI: compatible; update the baseline when releasing them"
