#!/usr/bin/env bash
# The damage campaign through the real qaw: every case the in-process campaign judges
# (flips of header, index and layout area, zero-filled tails, cuts, in several document
# shapes) written to files, then check, convert -r and report run on all of them and one
# process a case on a sample, which must give the judge's verdict and change no text without
# a word. BUILD_DIR is a plain build (default build/test).
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$QAW_ROOT"
build=${1:-build/test}

echo "== damage campaign through qaw"
cmake --build "$build" --target campaign_files qaw
dir="$build/damage"
rm -rf "$dir"
mkdir -p "$dir/work"
"$build/tests/salvage/campaign_files" samples "$dir/campaign"
/usr/bin/python3 tests/damage/check_campaign.py "$build/tools/qaw/qaw" "$dir/campaign" "$dir/work" 40
rm -rf "$dir"
