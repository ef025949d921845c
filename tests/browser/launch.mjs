// Starts Debian's Chromium headless through puppeteer-core, which scripts/lib/browser.sh
// installs into the build tree (QAW_NODE_MODULES); the browser comes from QAW_CHROMIUM or PATH.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

const modules = process.env.QAW_NODE_MODULES;
if (!modules) {
  throw new Error('QAW_NODE_MODULES is not set: run through scripts/test (scripts/lib/browser.sh)');
}
const require = createRequire(path.join(modules, 'index.js'));
const puppeteer = require('puppeteer-core');

function chromiumPath() {
  if (process.env.QAW_CHROMIUM) return process.env.QAW_CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

// The returned browser removes its own profile when closed; `extraArgs` go to Chromium too.
export async function launchBrowser(extraArgs = []) {
  const profile = mkdtempSync(path.join(tmpdir(), 'qaw-chromium-'));
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage',
    `--user-data-dir=${profile}`, ...extraArgs,
  ];
  // Chromium refuses to start as root with its sandbox; users are not root, CI is.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    args,
    protocolTimeout: 60000,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      rmSync(profile, { recursive: true, force: true });
    }
  };
  return browser;
}
