# Shared by the project's scripts: install what is missing, configure and build.
# shellcheck shell=bash

QAW_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Debian packages every build needs; scripts add their own.
QAW_BASE_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libcli11-dev
  zlib1g-dev libxml2-dev unzip binutils nlohmann-json3-dev)

qaw_need_packages() {
  local missing=() p
  for p in "$@"; do
    # A package whose triggers are pending (another install ran ldconfig's, say) is
    # installed: apt-get install would upgrade it.
    dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null |
      grep -qE '^(installed|triggers-pending|triggers-awaited)$' || missing+=("$p")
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

# Every configure of the scripts: warnings are errors in our own builds (off by default, so
# that another compiler's new warning does not fail a user's build).
QAW_CONFIGURE=(-G Ninja -DQAW_WERROR=ON)

# qaw_build DIR [cmake options...]: configure once, then build.
qaw_build() {
  local dir=$1
  shift
  cmake -S "$QAW_ROOT" -B "$dir" "${QAW_CONFIGURE[@]}" "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}

# The fuzz build: clang with libFuzzer and the sanitizers.
qaw_fuzz_build() {
  CC=clang CXX=clang++ qaw_build "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQAW_SANITIZE=address,undefined -DQAW_BUILD_FUZZ=ON -DQAW_BUILD_TESTS=ON
}

# qaw_need_tools TOOL...: stops the calling script, naming every tool it needs that is not on
# PATH, so that no step is skipped for want of one.
qaw_need_tools() {
  local missing=() t
  for t in "$@"; do
    command -v "$t" >/dev/null 2>&1 || missing+=("$t")
  done
  ((${#missing[@]})) || return 0
  echo "$(basename "$0"): missing tools: ${missing[*]}" >&2
  exit 1
}

# qaw_lint BUILD_DIR PATHSPEC...: clang-tidy over the tracked files the pathspecs select,
# with BUILD_DIR's compile commands, a few files a process and as many processes as cores;
# any finding fails.
qaw_lint() {
  local dir=$1
  shift
  git -C "$QAW_ROOT" ls-files -z -- "$@" |
    (cd "$QAW_ROOT" && xargs -0 -P "$(nproc)" -n 4 clang-tidy -p "$dir" --quiet)
}
