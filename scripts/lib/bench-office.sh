#!/usr/bin/env bash
# Where users meet the documents, as scripts/bench runs it: the first open of a document in
# LibreOffice through the import extension against opening our own ODT of it directly (a
# fresh headless soffice each, saving the text, which costs little, the two taking turns,
# pinned, medians of RUNS), in a profile that has the extension registered and in a new
# profile each time (the very first start); Recoll's indexing time per document against plain text files of the same size; and
# how many files of /usr the MIME type's content match claims.
# Usage: bench-office.sh BUILD_DIR MAKE_CORPUS WORKDIR RUNS CPU
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/office.sh"
build=$(realpath "$1")
make_corpus=$(realpath "$2")
work=$(realpath -m "$3")/office runs=$4 cpu=$5
qaw_need_office
qaw_need_packages python3-uno recollcmd libglib2.0-bin
rm -rf "$work"
mkdir -p "$work"
prefix=$work/install
cmake --install "$build" --prefix "$prefix" >/dev/null
qaw=$prefix/bin/qaw
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# seconds COMMAND...: wall time of one run
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f\n", b - a}'
}

# soffice_text OUTDIR FILE: one headless LibreOffice, pinned, with the extension; PROFILE
# names its profile
profile=$work/profile
soffice_text() {
  QAW_OFFICE_QAW=$qaw timeout -k 10 300 taskset -c "$cpu" soffice \
    "-env:UserInstallation=file://$profile" \
    "-env:BUNDLED_EXTENSIONS=file://$prefix/lib/libreoffice/share/extensions" \
    --headless --norestore --nologo --convert-to "txt:Text (encoded):UTF8" --outdir "$1" "$2"
}
# fresh_text OUTDIR FILE: the same in a profile of its own, made now
fresh_text() {
  rm -rf "$work/fresh"
  profile=$work/fresh soffice_text "$@"
}

echo "== first open in LibreOffice: through the extension against our ODT opened directly (CPU $cpu, medians of $runs runs, in turn)"
mkdir -p "$work/docs"
cp "$build/samples/report.qaw" "$work/docs/report.qaw"
"$make_corpus" plain 1 "$work/docs/plain-1.qaw" >/dev/null
"$make_corpus" plain 10 "$work/docs/plain-10.qaw" >/dev/null
"$qaw" convert -q --to odt --outdir "$work/docs" "$work"/docs/*.qaw 2>"$work/convert.err" ||
  { cat "$work/convert.err" >&2; exit 1; }
# The profile's first start registers the extension; every measured run finds it done.
soffice_text "$work/warm" "$work/docs/report.qaw" >/dev/null 2>&1
[ -s "$work/warm/report.txt" ] || { echo "bench-office: the extension did not open report.qaw" >&2; exit 1; }
printf '%-22s %12s %12s %12s %8s\n' document "extension s" "ODT s" "difference" ratio
for case in "soffice_text report" "soffice_text plain-1" "soffice_text plain-10" \
  "fresh_text report"; do
  read -r open name <<<"$case"
  ours=() theirs=()
  for ((i = 0; i < runs; i++)); do
    rm -f "$work/out-ext/$name.txt"
    ours+=("$(seconds "$open" "$work/out-ext" "$work/docs/$name.qaw")")
    theirs+=("$(seconds "$open" "$work/out-odt" "$work/docs/$name.odt")")
    [ -s "$work/out-ext/$name.txt" ] || { echo "bench-office: $name.qaw did not open" >&2; exit 1; }
  done
  a=$(printf '%s\n' "${ours[@]}" | median) b=$(printf '%s\n' "${theirs[@]}" | median)
  label="$name ($(($(stat -c %s "$work/docs/$name.qaw") / 1024)) KB)"
  [ "$open" = soffice_text ] || label="$name, new profile"
  printf '%-22s %12s %12s %12s %8s   (%s / %s)\n' "$label" \
    "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%+.3f", a - b}')" \
    "$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.2fx", a / b}')" "${ours[*]}" "${theirs[*]}"
done

echo
echo "== Recoll: indexing time per document, documents against plain text of the same size (CPU $cpu, medians of $runs runs)"
count=20
mkdir -p "$work/recoll/qaw" "$work/recoll/txt"
# Twenty documents of about 256 KB, each its own text, and as many text files of their sizes.
for ((i = 0; i < count; i++)); do
  awk -v n="$i" 'BEGIN { srand(n + 1); for (p = 0; p < 600; p++) { line = "";
    for (w = 0; w < 60; w++) line = line sprintf("w%dx%d ", n, int(rand() * 5000));
    print line; print "" } }' >"$work/recoll/source.markup"
  "$qaw" build "$work/recoll/source.markup" -o "$work/recoll/qaw/doc-$i.qaw"
  size=$(stat -c %s "$work/recoll/qaw/doc-$i.qaw")
  "$qaw" convert --to text -o - "$work/recoll/qaw/doc-$i.qaw" | head -c "$size" >"$work/recoll/txt/doc-$i.txt"
  truncate -s "$size" "$work/recoll/txt/doc-$i.txt"
done
# index KIND: seconds to index the folder from nothing
index() {
  local config=$work/recoll/config-$1
  rm -rf "$config"
  mkdir -p "$config"
  cp "$prefix/share/qawfilter/search/recoll/"{mimemap,mimeconf} "$config/"
  printf 'topdirs = %s\nnoaspell = 1\n' "$work/recoll/$1" >"$config/recoll.conf"
  PATH=$prefix/bin:$PATH seconds timeout 600 taskset -c "$cpu" recollindex -c "$config"
}
qaw_times=() txt_times=()
for ((i = 0; i < runs; i++)); do
  qaw_times+=("$(index qaw)")
  txt_times+=("$(index txt)")
done
found=$(recollq -c "$work/recoll/config-qaw" -b w3x17 2>/dev/null | grep -c . || true)
a=$(printf '%s\n' "${qaw_times[@]}" | median) b=$(printf '%s\n' "${txt_times[@]}" | median)
printf '%-28s %8.1f ms per document (%s s for %d, %d KB each)\n' "documents (.qaw)" \
  "$(awk -v t="$a" -v n=$count 'BEGIN {print t * 1000 / n}')" "$a" "$count" \
  "$(($(stat -c %s "$work/recoll/qaw/doc-0.qaw") / 1024))"
printf '%-28s %8.1f ms per document (%s s for %d)\n' "plain text of the same size" \
  "$(awk -v t="$b" -v n=$count 'BEGIN {print t * 1000 / n}')" "$b" "$count"
printf '%-28s %8.2fx   (the index finds a word of document 3 in %s file)\n' "ratio" \
  "$(awk -v a="$a" -v b="$b" 'BEGIN {print a / b}')" "$found"

echo
echo "== the MIME type's content match over every file of /usr"
timeout 1800 /usr/bin/python3 "$(dirname "$0")/signature_scan.py" /usr "$qaw" "$prefix/share"
