// The package's <qaw-viewer> element in headless Chromium: two on one page, each with its
// own document, pages and keys, the page's style kept out of them; its ODT download.
// Usage: node element.mjs DIR PAGE QAW SAMPLES_DIR (PAGE in DIR, served over HTTP)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { launchBrowser } from './launch.mjs';
import { serveFolder } from './serve.mjs';

const [dir, pagePath, qaw, samplesDir] = process.argv.slice(2);
const qawText = (file) => execFileSync(qaw, ['convert', file, '--to', 'text', '-o', '-'],
  { encoding: 'utf8' });
const served = await serveFolder(dir);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 1000 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(served.url(pagePath));
  await page.waitForFunction(() => window.viewersReady);
  const files = { one: path.join(samplesDir, 'long.qaw'), two: path.join(samplesDir, 'letter.qaw') };
  for (const [id, file] of Object.entries(files)) {
    const result = await page.evaluate(async (id, b64) => {
      const binary = atob(b64);
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      return document.getElementById(id).open(bytes);
    }, id, readFileSync(file).toString('base64'));
    assert.ok(result.pages >= 1 && !result.damaged, `${id}: ${JSON.stringify(result)}`);
  }
  const state = () => page.evaluate(() => ['one', 'two'].map((id) => {
    const { viewer, shadowRoot } = document.getElementById(id);
    const line = shadowRoot.querySelector('.line');
    return { page: viewer.page(), pages: viewer.pages(), text: viewer.text(),
      header: getComputedStyle(shadowRoot.querySelector('header')).display,
      color: getComputedStyle(line).color, font: getComputedStyle(line).fontFamily };
  }));
  const [one, two] = await state();
  assert.ok(qawText(files.one).startsWith(one.text));
  assert.ok(qawText(files.two).startsWith(two.text));
  assert.ok(one.pages > 1);
  assert.notEqual(one.header, 'none');
  assert.notEqual(one.color, 'rgb(255, 0, 0)');
  assert.match(one.font, /monospace/);
  // Keys turn the pages of the viewer that has the focus, and of that one only.
  await page.focus('#one');
  await page.keyboard.press('PageDown');
  await page.keyboard.press('PageDown');
  const [oneAfter, twoAfter] = await state();
  assert.equal(oneAfter.page, 3);
  assert.equal(twoAfter.page, 1);
  // Every page of the first, each from its own kept places, whatever the second did.
  let all = '';
  for (let n = 1; n <= one.pages; n++) {
    all += await page.evaluate((n) => {
      const { viewer } = document.getElementById('one');
      viewer.show(n);
      document.getElementById('two').viewer.show(1);
      return viewer.text();
    }, n);
  }
  assert.equal(all, qawText(files.one));
  // The ODT download, by the package's ODT part fetched over HTTP, is what qaw convert writes.
  const odt = await page.evaluate(async (b64, name) => {
    const binary = atob(b64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    const { viewer } = document.getElementById('two');
    await viewer.open(bytes, { name });
    return btoa(String.fromCharCode(...(await viewer.download('odt')).bytes));
  }, readFileSync(files.two).toString('base64'), path.basename(files.two));
  assert.ok(Buffer.from(odt, 'base64').equals(
    execFileSync(qaw, ['convert', files.two, '--to', 'odt', '-o', '-'])), 'the element\'s ODT');
  assert.deepEqual(errors, []);
  console.log('the viewer element: 1 passed, 0 failed');
} catch (error) {
  console.error(`FAIL the viewer element: ${error.stack}`);
  process.exitCode = 1;
} finally {
  await browser.close();
  await served.close();
}
