#!/usr/bin/env bash
# The ODT back end is loaded by ODT conversions only, and found by the install's layout.
# Usage: check_odt_back_end.sh BUILD_DIR DOCUMENT
set -euo pipefail
build=$1 document=$2
qaw=$build/tools/qaw/qaw
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
# Libraries that only the ODT output needs.
odt_only='libxml2|libicu|libcrypto|libqawodt'

loaded() { # FORMAT: the libraries a conversion to FORMAT maps
  LD_DEBUG=libs "$qaw" convert "$document" --to "$1" -o "$work/out" 2>&1 >/dev/null |
    sed -n 's/.*calling init: //p'
}
for to in text html events; do
  if loaded "$to" | grep -E "$odt_only"; then fail "--to $to maps ODT's libraries (above)"; fi
done
loaded odt | grep -q libqawodt || fail "--to odt does not load the back end"

# A failure to write, met on qaw's side of the back end, comes back as the reason.
if "$qaw" convert "$document" --to odt -o - >/dev/full 2>"$work/err"; then
  fail "ODT written to a full device"
fi
grep -q "No space left on device" "$work/err" || fail "the write failure is lost: $(cat "$work/err")"

# Installed elsewhere, qaw finds the back end in its library folder and nowhere else.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
installed=$work/prefix/bin/qaw
"$installed" convert "$document" --to odt -o "$work/installed.odt" ||
  fail "the installed qaw cannot write ODT"
[ "$(unzip -p "$work/installed.odt" mimetype)" = application/vnd.oasis.opendocument.text ] ||
  fail "the installed qaw's ODT is no package"
find "$work/prefix" -name 'libqawodt*' -delete
if "$installed" convert "$document" --to odt -o "$work/missing.odt" 2>"$work/err"; then
  fail "ODT written without the back end"
fi
grep -q "ODT back end" "$work/err" || fail "the refusal does not name the back end: $(cat "$work/err")"
[ ! -e "$work/missing.odt" ] || fail "a failed ODT conversion left a file"
"$installed" convert "$document" --to text -o "$work/text.txt" || fail "text needs the back end"

[ "$failed" = 0 ] && echo "ODT back end: loaded for ODT only, found by the install layout"
exit "$failed"
