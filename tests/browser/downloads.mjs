// The viewer's downloads in headless Chromium: each document is chosen in the page's file
// input, each download button clicked and the file Chromium saves compared byte for byte
// with what the qaw command writes: text, HTML and ODT of the samples and the fidelity
// document, and of damaged documents salvage's image (qaw salvage), its text and its ODT (qaw
// convert --salvage). The ODT part beside the page is loaded only once ODT is asked for, and
// a page without it says so. Usage: node downloads.mjs PAGE QAW OUT_DIR DOCUMENT...
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync }
  from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from './launch.mjs';

const [pagePath, qaw, outDir, ...documents] = process.argv.slice(2);
const saved = path.resolve(outDir, 'saved');
mkdirSync(saved, { recursive: true });

const qawConvert = (file, to) =>
  execFileSync(qaw, ['convert', file, '--to', to, '-o', '-'], { maxBuffer: 1 << 28 });
// qaw convert --salvage, which exits 1 for a document that is not whole.
function qawSalvaged(file, to) {
  const run = spawnSync(qaw, ['convert', file, '--salvage', '--to', to, '-o', '-'],
    { maxBuffer: 1 << 28 });
  assert.equal(run.status, 1, `qaw convert --salvage ${file}: ${run.stderr}`);
  return run.stdout;
}
function qawSalvage(file) {
  const image = path.join(outDir, `${path.basename(file, '.qaw')}.image.qaw`);
  const run = spawnSync(qaw, ['salvage', file, '-o', image], { encoding: 'utf8' });
  assert.match(run.stderr, /salvaged: /, `qaw salvage ${file}: ${run.stderr}`);
  return readFileSync(image);
}

// Damaged documents that salvage recovers more of than the module reads: one cut inside its
// text and one with a zero-filled tail, which the page cannot open, and the last document
// (laid out as another program might, its layout area first) cut, which it opens and finds
// damaged as it reads.
const damaged = [];
const cuts = [[documents[0], 0.6, 'cut'], [documents[1], 0.7, 'zeros'],
  [documents[documents.length - 1], 0.8, 'cut']];
for (const [index, [source, share, how]] of cuts.entries()) {
  const bytes = readFileSync(source);
  const kept = Math.floor(bytes.length * share);
  const name = path.join(outDir, `damaged-${index}-${path.basename(source)}`);
  writeFileSync(name, how === 'cut' ? bytes.subarray(0, kept) :
    Buffer.concat([bytes.subarray(0, kept), Buffer.alloc(bytes.length - kept)]));
  damaged.push(name);
}
// A file that is no document: nothing to download.
const foreign = path.join(outDir, 'notes.qaw');
writeFileSync(foreign, 'Plain notes, not a document.\n');

const browser = await launchBrowser();
let failed = 0;
let compared = 0;
try {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: saved });
  // Every file the page asks for: the ODT part only once ODT is asked for.
  const requested = [];
  page.on('request', (request) => requested.push(request.url()));
  const odtPart = (urls) => urls.filter((url) => url.endsWith('/qaw-viewer-odt.js'));
  await page.goto(pathToFileURL(path.resolve(pagePath)).href);
  await page.waitForFunction(() => window.qawViewer);

  // Chooses file in the page's input and waits until its downloads are offered (the page
  // takes the last file's away as it names the new one).
  async function choose(file, offered = true) {
    const input = await page.$('#file');
    await input.uploadFile(path.resolve(file));
    await page.waitForFunction((name) =>
      document.getElementById('file-name').textContent === name, {}, path.basename(file));
    if (!offered) return;
    await page.waitForFunction(() => !document.getElementById('download-text').hidden ||
      !document.getElementById('download-salvaged').hidden, { timeout: 30000 });
  }
  const visible = () => page.evaluate(() => [...document.querySelectorAll('[id^=download-]')]
    .filter((button) => !button.hidden).map((button) => button.id.slice('download-'.length)));
  // Clicks a download's button and gives the bytes Chromium saved under name.
  async function download(kind, name) {
    const file = path.join(saved, name);
    rmSync(file, { force: true });
    await page.click(`#download-${kind}`);
    for (let waited = 0; !existsSync(file); waited += 50) {
      if (waited > 20000) throw new Error(`no ${name} in ${saved}: ${readdirSync(saved)}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
    return readFileSync(file);
  }
  async function check(label, kind, name, expected) {
    try {
      const got = await download(kind, name);
      assert.ok(expected.length > 0, `${label}: qaw wrote nothing to compare with`);
      assert.ok(Buffer.compare(got, expected) === 0,
        `${label}: ${got.length} bytes downloaded, qaw's ${expected.length} differ`);
      compared += 1;
    } catch (error) {
      failed += 1;
      console.error(`FAIL ${label}: ${error.message}`);
    }
  }

  for (const [index, file] of documents.entries()) {
    const stem = path.basename(file, '.qaw');
    await choose(file);
    assert.deepEqual(await visible(), ['text', 'html', 'odt'], `${file}: a sound document's downloads`);
    await check(`${stem} text`, 'text', `${stem}.txt`, qawConvert(file, 'text'));
    await check(`${stem} HTML`, 'html', `${stem}.html`, qawConvert(file, 'html'));
    if (index === 0) {
      assert.deepEqual(odtPart(requested), [], 'the ODT part is loaded before ODT is asked for');
    }
    await check(`${stem} ODT`, 'odt', `${stem}.odt`, qawConvert(file, 'odt'));
  }
  assert.equal(odtPart(requested).length, 1, 'the ODT part is loaded once');
  const opened = new Set();
  for (const file of damaged) {
    const stem = path.basename(file, '.qaw');
    await choose(file);
    opened.add(await page.evaluate(() => window.qawViewer.document() !== null));
    // qaw convert writes nothing of a damaged document but with --salvage.
    assert.equal(spawnSync(qaw, ['convert', file, '--to', 'text', '-o', '-']).status !== 0, true);
    assert.deepEqual(await visible(), ['salvaged', 'salvaged-text', 'salvaged-odt'],
      `${file}: damaged's downloads`);
    await check(`${stem} salvaged`, 'salvaged', `${stem}.salvaged.qaw`, qawSalvage(file));
    await check(`${stem} salvaged text`, 'salvaged-text', `${stem}.salvaged.txt`,
      qawSalvaged(file, 'text'));
    await check(`${stem} salvaged ODT`, 'salvaged-odt', `${stem}.salvaged.odt`,
      qawSalvaged(file, 'odt'));
  }
  // Both ways a damaged file reaches the page: refused at its open, and opened then judged.
  assert.deepEqual([...opened].sort(), [false, true], 'the damaged files take both ways');

  await choose(foreign, false);
  await page.waitForFunction(() =>
    document.getElementById('message').textContent.includes('not a Q&A Write document'));
  assert.deepEqual(await visible(), [], 'no downloads of a file that is no document');

  // The page alone, without its ODT part: the other downloads work, ODT says what is missing.
  const alone = path.join(outDir, 'alone');
  mkdirSync(alone, { recursive: true });
  copyFileSync(pagePath, path.join(alone, path.basename(pagePath)));
  await page.goto(pathToFileURL(path.join(alone, path.basename(pagePath))).href);
  await page.waitForFunction(() => window.qawViewer);
  const [first] = documents;
  const stem = path.basename(first, '.qaw');
  await choose(first);
  await check(`${stem} text without the ODT part`, 'text', `${stem}.txt`, qawConvert(first, 'text'));
  rmSync(path.join(saved, `${stem}.odt`), { force: true });
  await page.click('#download-odt');
  await page.waitForFunction(() =>
    document.getElementById('message').textContent.includes('qaw-viewer-odt.js'), { timeout: 10000 });
  assert.equal(existsSync(path.join(saved, `${stem}.odt`)), false, 'no ODT saved without the part');
} finally {
  await browser.close();
}
console.log(`downloads: ${compared} compared byte for byte with qaw's, ${failed} failed`);
if (failed > 0 || compared === 0) process.exit(1);
