#!/usr/bin/env bash
# Documents of a generator of our own that shares no code with the project (another program's
# layouts, discarded bytes, slack, start records, count high bits, scales), sound and damaged in
# every structural byte, through the real qaw: check, convert, convert --salvage, -r and qaw
# salvage. BUILD_DIR is a plain build (default build/test).
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$QAW_ROOT"
build=${1:-build/test}

echo "== independent documents through qaw"
cmake --build "$build" --target qaw
dir="$build/independent"
# Every kind of byte change on one seed, flips alone on another.
for run in "1 flip,set0,plus1,bit" "2 flip"; do
  read -r seed changes <<<"$run"
  timeout 600 /usr/bin/python3 tests/independent/run.py "$build/tools/qaw/qaw" "$dir" "$seed" 8 "$changes"
done
# Their ODT, sound and damaged, opened as a reader opens it (python's XML parser).
timeout 600 /usr/bin/python3 tests/independent/odt_xml.py "$build/tools/qaw/qaw" "$dir/odt" 3
rm -rf "$dir"
