# Shared by the project's scripts: install what is missing, configure and build.
# shellcheck shell=bash

QAW_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Debian packages every build needs; scripts add their own.
QAW_BASE_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libcli11-dev
  librevenge-dev libodfgen-dev libzip-dev libxml2-dev unzip binutils nlohmann-json3-dev)

qaw_need_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  # Several builds may install at once: take turns, and wait for a package manager run by hand.
  local apt=("${sudo[@]}" flock /tmp/qaw-apt.lock env DEBIAN_FRONTEND=noninteractive apt-get
    -o DPkg::Lock::Timeout=600)
  "${apt[@]}" update -qq
  "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}

# qaw_build DIR [cmake options...]: configure once, then build.
qaw_build() {
  local dir=$1
  shift
  cmake -S "$QAW_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}

# The fuzz build: clang with libFuzzer and the sanitizers.
qaw_fuzz_build() {
  CC=clang CXX=clang++ qaw_build "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQAW_SANITIZE=address,undefined -DQAW_BUILD_FUZZ=ON -DQAW_BUILD_TESTS=ON
}
