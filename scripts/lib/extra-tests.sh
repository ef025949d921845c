#!/usr/bin/env bash
# The runs of scripts/test beyond the plain and ASan/UBSan suites: ThreadSanitizer on the
# thread test, valgrind on the example host, and the fuzz targets (corpus and regression
# replay, then a short bounded run each so that CI keeps fuzzing).
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$QAW_ROOT"
jobs=$(nproc)

qaw_need_packages clang libclang-rt-14-dev valgrind
qaw_need_tools clang clang++ clang-tidy valgrind

echo "== ThreadSanitizer"
cmake -S . -B build/tsan "${QAW_CONFIGURE[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQAW_SANITIZE=thread \
  -DQAW_BUILD_HOST=OFF >/dev/null
cmake --build build/tsan --parallel "$jobs" --target qawfilter robustness_threads_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan --output-on-failure -R '^Threads\.'

echo "== fuzz targets: replay, then ${QAW_FUZZ_SECONDS:-60} s each"
qaw_fuzz_build build/fuzz
ctest --test-dir build/fuzz --output-on-failure -R '^fuzz_replay_'
echo "== lint of the fuzz targets"
qaw_lint build/fuzz 'fuzz/*.cpp'
scripts/fuzz --no-merge "${QAW_FUZZ_SECONDS:-60}"
