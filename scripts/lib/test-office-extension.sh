#!/usr/bin/env bash
# LibreOffice opening documents through the import extension as `cmake --install` lays it
# out (in a prefix of its own, taken into a private profile); uses build/test.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/office.sh"
cd "$QAW_ROOT"

qaw_need_office
qaw_need_packages python3-uno
echo "== LibreOffice with the import extension"
prefix=build/office-install
rm -rf "$prefix"
cmake --install build/test --prefix "$prefix" >/dev/null
timeout -k 10 1500 /usr/bin/python3 tests/office/extension_test.py build/test/tools/qaw/qaw \
  build/test "$prefix" build/office-extension
