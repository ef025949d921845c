#!/usr/bin/env bash
# The Debian packages as users meet them: built from a release build, lintian-clean, then
# installed on this machine with apt-get, used (the samples converted by the installed qaw,
# a host built against the installed development files) and purged, leaving no file behind.
# The install is into /usr on a machine other builds may use: it is kept short and always
# purged, and apt runs take turns with every other package install of the scripts.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/packages.sh"
cd "$QAW_ROOT"

echo "== Debian packages: build, lintian, ABI"
dir=build/packages
qaw_build_packages "$dir" >/dev/null
qaw_lint_packages "$dir"
qaw_check_release_abi "$dir"

echo "== Debian packages: install, use, purge"
# What the extension and the desktop files work with, installed first: apt would otherwise
# take the first of LibreOffice's alternatives, which conflicts with the one the office
# test installs.
qaw_need_packages libreoffice-writer-nogui python3-uno shared-mime-info
qaw_hold_system_install
mapfile -t debs < <(find "$PWD/$dir/packages" -name '*.deb' | sort)
names=()
for deb in "${debs[@]}"; do names+=("$(dpkg-deb -f "$deb" Package)"); done
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt_locked() {
  "${sudo[@]}" flock /tmp/qaw-apt.lock env DEBIAN_FRONTEND=noninteractive "$@"
}
work=$(mktemp -d)
# Every file of the packages has qaw in its path, and the MIME database's entry made from
# them the type's name: what exists of those before and after.
ours() {
  find /usr /etc /var/lib/dpkg/info -xdev \( -ipath '*qaw*' -o -ipath '*qa-write*' \) \
    2>/dev/null | sort
}
purge() {
  apt_locked dpkg -P "${names[@]}" >/dev/null 2>&1 || true
}
cleanup() {
  purge
  rm -rf "$work"
}
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
trap cleanup EXIT
purge
ours >"$work/before"

apt_locked apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
  "${debs[@]}" >"$work/apt.log" 2>&1 || {
  cat "$work/apt.log" >&2
  fail "apt-get install of the packages"
}

# The installed qaw, with the installed module, converts every sample as the build's does.
version=$(sed -n -E 's/^project\(qawfilter VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
/usr/bin/qaw --version >"$work/version"
grep -qx "qaw $version" "$work/version" || fail "qaw --version says $(head -1 "$work/version")"
grep -q "^module /usr/lib/.*/libqawfilter.so:" "$work/version" ||
  fail "the installed qaw loads $(sed -n 2p "$work/version")"
samples=("$dir"/samples/*.qaw)
for format in text html odt; do
  (cd /tmp && env -u LD_LIBRARY_PATH -u QAW_FILTER_MODULE /usr/bin/qaw convert \
    "${samples[@]/#/$QAW_ROOT/}" --to "$format" --outdir "$work/$format") ||
    fail "the installed qaw does not convert the samples to $format"
done
"$dir/tools/qaw/qaw" convert "${samples[@]}" --to text --outdir "$work/expected"
diff -r "$work/expected" "$work/text" || fail "the installed qaw reads other text"

# A host built against the installed development files, with CMake and with pkg-config.
sample=${samples[0]}
expected=$work/expected/$(basename "${sample%.qaw}").txt
cmake -S tests/install/consumer -B "$work/consumer" -G Ninja >/dev/null ||
  fail "the consumer does not configure against the installed package"
cmake --build "$work/consumer" >/dev/null || fail "the consumer does not build"
"$work/consumer/consumer" "$sample" | cmp -s - "$expected" ||
  fail "the CMake consumer reads other text"
read -ra flags <<<"$(pkg-config --cflags --libs qawhost)"
c++ tests/install/consumer/consumer.cpp "${flags[@]}" -o "$work/pc-consumer" ||
  fail "the consumer does not build with pkg-config's flags"
"$work/pc-consumer" "$sample" "$(pkg-config --variable=libdir qawfilter)/libqawfilter.so" |
  cmp -s - "$expected" || fail "the pkg-config consumer reads other text"
# LibreOffice opens a sample through the installed extension, and the system knows the type.
mkdir -p "$work/office"
(cd "$work" && timeout -k 10 300 soffice "-env:UserInstallation=file://$work/profile" \
  --headless --norestore --nologo --convert-to "txt:Text (encoded):UTF8" --outdir "$work/office" \
  "$QAW_ROOT/$sample" >/dev/null 2>&1) || true
office=$work/office/$(basename "${sample%.qaw}").txt
# Its text export is qaw's text, as the office test compares them: LibreOffice alone would
# open the file as plain text, in which the document's lines appear too.
/usr/bin/python3 - "$expected" "$office" <<'PY' ||
import sys
from pathlib import Path
sys.path.insert(0, "tests/office")
from office_text import expected_office_text
expected, office = (Path(p) for p in sys.argv[1:3])
text = office.read_bytes().decode("utf-8").removeprefix("\ufeff") if office.is_file() else ""
sys.exit(text != expected_office_text(expected.read_text(encoding="utf-8")))
PY
  fail "LibreOffice does not open $sample through the installed extension"
grep -q '^application/x-qa-write$' /usr/share/mime/types ||
  fail "the MIME database does not know application/x-qa-write"
echo "installed ${names[*]}: qaw converted ${#samples[@]} samples to text, HTML and ODT; consumers built; LibreOffice opened one"

purge
ours >"$work/after"
diff "$work/before" "$work/after" || fail "files left behind after dpkg -P"
echo "purged: nothing left behind"
