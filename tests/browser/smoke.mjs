// Shows that the harness starts the browser and renders a page from file:// .
import { writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from './launch.mjs';

const dir = mkdtempSync(path.join(tmpdir(), 'qaw-smoke-'));
const file = path.join(dir, 'page.html');
writeFileSync(file, '<!DOCTYPE html><title>t</title><p style="font-family:monospace">a\u2022b</p>');
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(file).href);
  const text = await page.$eval('p', (p) => p.innerText);
  if (text !== 'a\u2022b') throw new Error(`page text ${JSON.stringify(text)}`);
  console.log('browser harness: 1 passed, 0 failed');
} finally {
  await browser.close();
}
