# Headless Chromium for the tests that look at pages as a reader would: Debian's chromium,
# driven by puppeteer-core from npm, installed into the build tree (never a browser download).
# shellcheck shell=bash

# qaw_need_browser DIR: installs chromium (and node with npm where missing), puppeteer-core
# into DIR/node_modules, and exports QAW_NODE_MODULES and QAW_CHROMIUM for the test scripts.
qaw_need_browser() {
  local dir=$1
  qaw_need_packages chromium
  command -v node >/dev/null || qaw_need_packages nodejs
  command -v npm >/dev/null || qaw_need_packages npm
  mkdir -p "$dir"
  if ! cmp -s "$QAW_ROOT/tests/browser/package-lock.json" "$dir/package-lock.json" ||
    [ ! -d "$dir/node_modules/puppeteer-core" ]; then
    cp "$QAW_ROOT/tests/browser/package.json" "$QAW_ROOT/tests/browser/package-lock.json" "$dir/"
    (cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
  QAW_NODE_MODULES=$(cd "$dir" && pwd)/node_modules
  QAW_CHROMIUM=${QAW_CHROMIUM:-$(command -v chromium)}
  [ -x "$QAW_CHROMIUM" ] || { echo "scripts: chromium not found" >&2; return 1; }
  export QAW_NODE_MODULES QAW_CHROMIUM
}
