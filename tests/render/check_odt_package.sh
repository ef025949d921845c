#!/usr/bin/env bash
# The ODT packages of the samples and the fidelity document, read by the readers people have:
# Python's zipfile and unzip test every entry's CRC.
# Usage: check_odt_package.sh QAW DOCUMENT...
set -euo pipefail
qaw=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
for document in "$@"; do
  name=$(basename "$document" .qaw)
  odt=$work/$name.odt
  "$qaw" convert "$document" --to odt -o "$odt"
  /usr/bin/python3 -m zipfile -t "$odt" >"$work/out" 2>&1 ||
    fail "$name: Python's zipfile: $(cat "$work/out")"
  unzip -tq "$odt" >"$work/out" 2>&1 || fail "$name: unzip: $(cat "$work/out")"
done
[ "$failed" = 0 ] && echo "ODT packages: read by Python's zipfile and unzip"
exit "$failed"
