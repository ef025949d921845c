#!/usr/bin/env bash
# The module's build date and time come from the compiler's stamp, so SOURCE_DATE_EPOCH fixes
# them: the same sources give the same answers to selectors 8 and 9.
set -euo pipefail
compiler=$1
root=$2
stamp=$(SOURCE_DATE_EPOCH=86400 "$compiler" -std=c++17 -E -I"$root/include" -I"$root/filter" \
  "$root/filter/interface/module_info.cpp" | grep -o '"[0-9:]*", "[A-Za-z0-9 ]*"' | head -1)
if [ "$stamp" != '"00:00:00", "Jan  2 1970"' ]; then
  echo "build stamp under SOURCE_DATE_EPOCH=86400 is $stamp" >&2
  exit 1
fi
echo "build stamp follows SOURCE_DATE_EPOCH"
