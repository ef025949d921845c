#!/usr/bin/env bash
# The module exports exactly the committed names and needs only the C library.
set -euo pipefail
module=$1
expected=$2
actual=$(nm -D --defined-only "$module" | awk '{print $3}' | sort)
if ! diff <(sort "$expected") <(echo "$actual"); then
  echo "exported names differ from $expected" >&2
  exit 1
fi
needed=$(readelf -d "$module" | awk '/NEEDED/ {print $NF}' | tr -d '[]')
if [ "$needed" != "libc.so.6" ]; then
  echo "NEEDED entries: $needed (expected libc.so.6 alone)" >&2
  exit 1
fi
# No static constructors: only the toolchain's own frame_dummy entry in .init_array.
if nm "$module" | grep -q '_GLOBAL__sub_I'; then
  echo "the module has static constructors" >&2
  exit 1
fi
init_hex=$(readelf -S -W "$module" | sed 's/^ *\[ *[0-9]*\] *//' | awk '$1 == ".init_array" {print $5}')
init_size=$((16#${init_hex:-0}))
if [ "$init_size" -gt 8 ]; then
  echo "the module's .init_array holds more than the toolchain entry" >&2
  exit 1
fi
# Every symbol it takes from outside comes from the C library.
if nm -D --undefined-only "$module" | grep -v -E '^ +w ' | grep -v '@GLIBC_' | grep -q .; then
  echo "the module takes symbols from outside the C library" >&2
  exit 1
fi
if nm -D "$module" | grep -q -E '_Unwind|__gxx_personality|__cxa_(throw|begin|end|allocate)|_ZTI|_ZTV|_Znw|_Zdl'; then
  echo "the module refers to the C++ runtime" >&2
  exit 1
fi
echo "exports and NEEDED entries as committed"
