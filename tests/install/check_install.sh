#!/usr/bin/env bash
# An installed copy serves hosts built outside the project: cmake --install into a fresh
# prefix, then a small host built against it with find_package and with pkg-config reads a
# sample; every public header is installed and compiles alone, as C99 and as C++; the
# installed qaw finds the installed module, and nothing else, by the install's layout.
# Usage: check_install.sh BUILD_DIR DOCUMENT
set -euo pipefail
build=$1 document=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
expected=$work/expected.txt
"$build/tools/qaw/qaw" convert "$document" --to text -o "$expected"

# find_package(qawfilter) from the prefix alone.
cmake -S "$here/consumer" -B "$work/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null || fail "the consumer does not configure"
cmake --build "$work/cmake-build" >/dev/null || fail "the consumer does not build"
"$work/cmake-build/consumer" "$document" >"$work/cmake.txt" ||
  fail "the find_package consumer cannot read $document"
cmp -s "$expected" "$work/cmake.txt" || fail "the find_package consumer reads other text"

# pkg-config, with the module's path from the module's own .pc file.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
libdir=$(pkg-config --variable=libdir qawfilter)
read -ra flags <<<"$(pkg-config --cflags --libs qawhost)"
${CXX:-c++} "$here/consumer/consumer.cpp" "${flags[@]}" -o "$work/pc-consumer" ||
  fail "the consumer does not build with pkg-config's flags"
LD_LIBRARY_PATH=$libdir "$work/pc-consumer" "$document" "$libdir/libqawfilter.so" >"$work/pc.txt" ||
  fail "the pkg-config consumer cannot read $document"
cmp -s "$expected" "$work/pc.txt" || fail "the pkg-config consumer reads other text"

# The kit is a shared library with a SONAME of its own; hosts link it by that.
readelf -d "$work/pc-consumer" | grep -q 'NEEDED.*\[libqawhost\.so\.[0-9]*\]' ||
  fail "the pkg-config consumer does not link libqawhost by its SONAME"
readelf -d "$work/cmake-build/consumer" | grep -q 'NEEDED.*\[libqawhost\.so\.[0-9]*\]' ||
  fail "the find_package consumer does not link libqawhost by its SONAME"

# Every public header is installed and stands on its own, in C99 and in C++ (a declaration
# after it, as a translation unit must hold one).
for header in "$here"/../../include/qaw/*.h; do
  name=qaw/$(basename "$header")
  [ -f "$prefix/include/$name" ] || fail "$name is not installed"
  unit=$(printf '#include "%s"\ntypedef int after_the_header;' "$name")
  ${CC:-cc} -x c -std=c99 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I "$prefix/include" \
    - <<<"$unit" || fail "the installed $name does not compile as C99"
  ${CXX:-c++} -x c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror -fsyntax-only \
    -I "$prefix/include" - <<<"$unit" || fail "the installed $name does not compile as C++"
done

# The installed qaw finds the installed module with no help, and without it finds none: no
# path of the build tree is left in it.
unset QAW_FILTER_MODULE LD_LIBRARY_PATH
"$prefix/bin/qaw" convert "$document" --to text -o "$work/installed.txt" ||
  fail "the installed qaw does not find the installed module"
cmp -s "$expected" "$work/installed.txt" || fail "the installed qaw reads other text"
rm "$prefix"/lib/libqawfilter.so*
if "$prefix/bin/qaw" convert "$document" --to text -o "$work/none.txt" 2>"$work/none.err"; then
  fail "the installed qaw read the document without the installed module"
fi
grep -q "cannot find the filter module" "$work/none.err" ||
  fail "the installed qaw without its module says: $(cat "$work/none.err")"
echo "installed copy serves find_package, pkg-config and qaw"
