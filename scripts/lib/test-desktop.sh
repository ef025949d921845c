#!/usr/bin/env bash
# The document type known to the system (shared-mime-info, file(1), the desktop entry) and
# desktop search (Recoll, omindex, ugrep, ripgrep), from an install of build/test.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$QAW_ROOT"

qaw_need_packages python3 shared-mime-info libglib2.0-bin xdg-utils desktop-file-utils file \
  recollcmd xapian-omega xapian-tools ugrep ripgrep
echo "== the type on the desktop, and desktop search"
prefix=build/desktop-install
rm -rf "$prefix"
cmake --install build/test --prefix "$prefix" >/dev/null
timeout -k 10 900 /usr/bin/python3 tests/desktop/desktop_test.py build/test/tools/qaw/qaw \
  "$prefix" build/desktop
