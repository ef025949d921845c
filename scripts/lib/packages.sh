# Debian packages of a release build, shared by scripts/release and the package test.
# shellcheck shell=bash

QAW_PACKAGE_TOOLS=(dpkg-dev file lintian abigail-tools)

# qaw_build_packages DIR: builds DIR as the packages are built (installed into /usr, each
# package's copyright and changelog) and makes the packages in DIR/packages.
qaw_build_packages() {
  local dir=$1
  qaw_need_packages "${QAW_PACKAGE_TOOLS[@]}"
  qaw_need_tools cpack dpkg-shlibdeps lintian abidw abidiff
  qaw_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DQAW_DEBIAN_PACKAGES=ON -DQAW_BUILD_TESTS=OFF
  rm -rf "$dir/packages"
  (cd "$dir" && cpack -G DEB >cpack.log 2>&1) || {
    cat "$dir/cpack.log" >&2
    return 1
  }
  ls "$dir"/packages/*.deb
}

# qaw_lint_packages DIR: lintian passes on each package of DIR/packages and on all of them
# together (as one source's packages, which adds the checks between them).
qaw_lint_packages() {
  local dir=$1 package
  for package in "$dir"/packages/*.deb; do
    lintian --fail-on error,warning "$package" 2> >(grep -v 'root privileges' >&2)
  done
  lintian --fail-on error,warning "$dir"/packages/*.deb 2> >(grep -v 'root privileges' >&2)
  echo "lintian: no error or warning in $(find "$dir/packages" -name '*.deb' | wc -l) packages"
}

# qaw_check_release_abi DIR: the module of DIR (the one packaged, before stripping) against
# the released ABI (names, symbol versions, SONAME and types by abidiff), and VwGetInfo's
# answers and the save record.
qaw_check_release_abi() {
  local dir=$1 module=$1/filter/libqawfilter.so
  tests/filter/check_abi.sh "$module" . packaging/abi/libqawfilter.abi
  cc -std=c99 -Wall -Wextra -Werror -Iinclude tests/filter/contract_dump.c -ldl \
    -o "$dir/contract_dump"
  "$dir/contract_dump" "$module" "$dir/samples/letter.qaw" |
    diff -u packaging/abi/libqawfilter.contract - ||
    { echo "the module's answers or save record differ from the released ones" >&2 && return 1; }
  echo "VwGetInfo's answers and the save record as released"
}

# qaw_hold_system_install: from here to the end of the calling script, no other of our scripts
# installs our packages into the system (two at once would purge each other's).
qaw_hold_system_install() {
  local lock=/tmp/qaw-system-install.lock
  [ -e "$lock" ] || (umask 0 && : >>"$lock")
  exec {QAW_SYSTEM_INSTALL_LOCK}<"$lock"
  flock "$QAW_SYSTEM_INSTALL_LOCK"
}
