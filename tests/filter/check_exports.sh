#!/usr/bin/env bash
# The module, a file named libqawfilter.so with its SONAME, exports exactly the names of the
# public header's list, each with the one symbol version, and needs only the C library.
# Usage: check_exports.sh MODULE C_COMPILER INCLUDE_DIR SONAME VERSION_NODE
set -euo pipefail
module=$1 cc=$2 include=$3 soname=$4 node=$5
[ "$(basename "$module")" = libqawfilter.so ] || {
  echo "the module's file is $(basename "$module"), not libqawfilter.so" >&2
  exit 1
}
actual_soname=$(readelf -d "$module" | awk '/SONAME/ {print $NF}' | tr -d '[]')
[ "$actual_soname" = "$soname" ] || {
  echo "SONAME: ${actual_soname:-none} (expected $soname)" >&2
  exit 1
}
expected=$(printf '#include "qaw/filter.h"\n#define QAW_NAME(name) name\nQAW_MODULE_EXPORTS(QAW_NAME)\n' |
  "$cc" -E -P -I "$include" -x c - | tail -n 1 | tr -s ' ' '\n' | grep -E '^Vw' | sort)
[ "$(echo "$expected" | wc -l)" -eq 20 ] || {
  echo "the header's list holds $(echo "$expected" | wc -l) names, not 20" >&2
  exit 1
}
# Each name as the default version of the node, and the node itself: nothing else, neither
# unversioned names nor another node.
actual=$(nm -D --defined-only --with-symbol-versions "$module" | awk '{print $3}' | sort)
if ! diff <({ echo "$expected" | sed "s/\$/@@$node/"; echo "$node"; } | sort) <(echo "$actual"); then
  echo "exported names differ from the header's QAW_MODULE_EXPORTS, each as @@$node" >&2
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
echo "exports as the header lists them, versioned $node, SONAME $soname, NEEDED libc alone"
