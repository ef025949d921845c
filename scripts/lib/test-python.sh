#!/usr/bin/env bash
# The Python package: its extension built and linted, installed offline into a virtual
# environment of Debian's interpreter, its tests run against the qaw of the plain build, and
# its wheel built and installed into a fresh environment used from another folder.
# QAW_COMMAND may name another qaw to compare with.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$QAW_ROOT"

qaw_need_packages python3 python3-venv python3-pip python3-setuptools python3-wheel \
  python3-build python3-pytest python3-pybind11 pybind11-dev python3-dev clang-tidy
# Debian's interpreter: another python3 may come first on the PATH and cannot load its modules.
python=/usr/bin/python3
out=build/python
qaw=${QAW_COMMAND:-$QAW_ROOT/build/test/tools/qaw/qaw}
[ -x "$qaw" ] || qaw_build build/test

echo "== Python: the extension, built and linted"
qaw_build "$out/cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQAW_BUILD_PYTHON=ON \
  -DQAW_BUILD_TESTS=OFF -DPython3_EXECUTABLE="$python"
qaw_lint "$out/cmake" 'python/src/*.cpp'

echo "== Python: pip install --no-build-isolation into a venv, and pytest"
rm -rf "$out/venv" "$out/dist"
"$python" -m venv --system-site-packages "$out/venv"
# setup.py builds in the folder just built and linted, of the same type: nothing is compiled
# again.
export QAW_PYTHON_BUILD_DIR="$QAW_ROOT/$out/cmake" QAW_PYTHON_BUILD_TYPE=RelWithDebInfo
timeout 900 "$out/venv/bin/pip" install --quiet --no-build-isolation --no-index ./python
echo "== Python: the wheel"
timeout 900 "$python" -m build --no-isolation --wheel --outdir "$out/dist" python >/dev/null
wheel=$(ls "$out"/dist/qawfilter-*.whl)
# The independent generator's damaged documents, with qaw check's word on salvaging each.
"$python" tests/independent/salvage_cases.py "$qaw" "$out/independent"
# From another folder, so that the package comes from the venv and not from python/.
(cd "$out" && QAW_COMMAND="$qaw" QAW_INDEPENDENT="$QAW_ROOT/$out/independent" \
  QAW_PYTHON_WHEEL="$QAW_ROOT/$wheel" timeout 900 \
  venv/bin/python -m pytest -q -p no:cacheprovider "$QAW_ROOT/python/tests")
