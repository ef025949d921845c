#!/usr/bin/env bash
# The one model of a paragraph's format, measured where readers see it: qaw's HTML and the
# viewer in headless Chromium (boxes of lines, scripts and page breaks), the ODT in the PDF
# LibreOffice makes of it (pdftotext -bbox). Screenshots and PNGs stay in build/layout.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$QAW_ROOT"

# Courier New's metric twin, which LibreOffice and Chromium take for the face qaw names.
qaw_need_packages fonts-liberation2 fonts-dejavu-core poppler-utils
qaw=build/test/tools/qaw/qaw
[ -x "$qaw" ] || qaw_build build/test
source scripts/lib/browser.sh
qaw_need_browser build/browser
source scripts/lib/office.sh
qaw_need_office
viewer_page=$(scripts/web)

echo "== the paragraph model in Chromium and LibreOffice"
node tests/browser/layout.mjs "$qaw" build/test/fixtures/layout.qaw build/test/fixtures/indents.qaw \
  "$viewer_page" build/layout
/usr/bin/python3 tests/office/layout_test.py "$qaw" build/test/fixtures/layout.qaw \
  build/test/fixtures/indents.qaw build/layout/office
