# The viewer's Emscripten build: Debian's emscripten, whose compiler needs node's acorn.
# shellcheck shell=bash

# qaw_web_build DIR: configures DIR with emcmake once, then builds the page.
qaw_web_build() {
  local dir=$1
  qaw_need_packages cmake ninja-build emscripten node-acorn terser coreutils libc-bin
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  # A cache of our own in the build tree, over Debian's prebuilt system libraries (its cache
  # is frozen and may not be writable): only the locks land here.
  local cache=$dir/emscripten-cache
  mkdir -p "$cache"
  local part
  for part in sysroot sysroot_install.stamp; do
    [ -e "$cache/$part" ] || ln -s "/usr/share/emscripten/cache/$part" "$cache/$part"
  done
  export EM_CACHE
  EM_CACHE=$(cd "$cache" && pwd)
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    emcmake cmake -S "$QAW_ROOT" -B "$dir" "${QAW_CONFIGURE[@]}" -DCMAKE_BUILD_TYPE=Release \
      -DQAW_BUILD_TESTS=OFF -DQAW_BUILD_HOST=OFF -Wno-dev >/dev/null
  fi
  cmake --build "$dir" --parallel "$(($(nproc) < 8 ? $(nproc) : 8))" --target qaw_viewer
}

# qaw_web_lint DIR: clang-tidy over the viewer's host and the kit's linked module, with the
# compile commands of DIR and the system headers of Debian's prebuilt Emscripten libraries.
qaw_web_lint() {
  local dir=$1
  clang-tidy -p "$dir" --quiet --extra-arg=--target=wasm32-unknown-emscripten \
    --extra-arg=--sysroot=/usr/share/emscripten/cache/sysroot --extra-arg=-D__EMSCRIPTEN__ \
    --extra-arg=-isystem/usr/share/emscripten/cache/sysroot/include/compat \
    "$QAW_ROOT"/web/host/*.cpp "$QAW_ROOT"/host/src/module_linked.cpp
}
