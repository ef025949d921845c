#!/usr/bin/env bash
# The npm package: packed with npm pack from the viewer's build (scripts/web), installed
# offline from the tarball into a fresh folder, and tested there: the viewer's core and the
# package's interface with Node's test runner (the verdict against the judge's over the
# damage campaign), and the viewer's browser tests on a page that embeds the installed
# package, with its element. Needs build/test (qaw, the samples, campaign_files), the
# viewer's build and the browser of scripts/lib/browser.sh (QAW_NODE_MODULES).
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$QAW_ROOT"

command -v node >/dev/null || qaw_need_packages nodejs
command -v npm >/dev/null || qaw_need_packages npm
out=$QAW_ROOT/build/npm
qaw=$QAW_ROOT/build/test/tools/qaw/qaw
samples=$QAW_ROOT/build/test/samples
rm -rf "$out"
mkdir -p "$out/consumer"

echo "== npm: pack, and install offline into a fresh folder"
tarball=$(cd build/web/web/package && npm pack --silent --pack-destination "$out")
echo "$tarball: $(stat -c %s "$out/$tarball") bytes"
cd "$out/consumer"
npm init -y >/dev/null
npm install --offline --no-audit --no-fund --loglevel=error "../$tarball"
installed=$out/consumer/node_modules/qawfilter
cp "$QAW_ROOT"/tests/npm/*.test.mjs "$QAW_ROOT"/tests/npm/*.html .

echo "== npm: the package and the viewer's core in Node"
"$QAW_ROOT/build/test/tests/salvage/campaign_files" "$QAW_ROOT/samples" "$out/campaign" >/dev/null
/usr/bin/python3 "$QAW_ROOT/tests/independent/salvage_cases.py" "$qaw" "$out/independent"
QAW="$qaw" QAW_SAMPLES="$samples" QAW_CAMPAIGN="$out/campaign" QAW_WEB_PACKAGE="$installed" \
  QAW_INDEPENDENT="$out/independent" \
  timeout 600 node --test ./*.test.mjs "$QAW_ROOT/tests/web/"

echo "== npm: the viewer's browser tests on the installed package, and its element"
QAW_VIEWER_SERVE=$out/consumer QAW_VIEWER_WASM=$installed/core/qaw-module.wasm \
  timeout 600 node "$QAW_ROOT/tests/browser/viewer.mjs" viewer-page.html "$qaw" "$samples" \
  "$out/viewer"
timeout 300 node "$QAW_ROOT/tests/browser/element.mjs" "$out/consumer" element-page.html "$qaw" \
  "$samples"
