// The npm package as a user installs it: its entry points, its version (the project's, as
// qaw --version gives it), and documents read as qaw reads them. Run with Node's test runner
// in a folder where the packed tarball was installed. QAW: the qaw command; QAW_SAMPLES: the
// built samples.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { open, QawDocument, QawError, setWasmSource, writeOdt } from 'qawfilter';

const qaw = process.env.QAW;
const samples = process.env.QAW_SAMPLES;
assert.ok(qaw && samples, 'QAW and QAW_SAMPLES must be set');

test('the package holds its entry points and the project\'s version', async () => {
  const manifest = JSON.parse(readFileSync(fileURLToPath(import.meta.resolve('qawfilter/package.json'))));
  assert.equal(manifest.name, 'qawfilter');
  const version = execFileSync(qaw, ['--version'], { encoding: 'utf8' }).match(/^qaw (\S+)/)[1];
  assert.equal(manifest.version, version);
  for (const entry of ['qawfilter/qaw-viewer.html', 'qawfilter/qaw-viewer-odt.js',
    'qawfilter/qaw-module.wasm', 'qawfilter/qaw-odt.wasm']) {
    assert.ok(existsSync(fileURLToPath(import.meta.resolve(entry))), entry);
  }
  // The viewer's module loads in Node too; only defining the element needs a browser.
  const viewer = await import('qawfilter/viewer');
  assert.equal(typeof viewer.mountViewer, 'function');
  assert.equal(typeof viewer.defineViewer, 'function');
  assert.equal(typeof setWasmSource, 'function');
});

test('open reads documents as qaw does: text, paragraphs, pages, find', async () => {
  for (const name of ['letter', 'report', 'long']) {
    const file = path.join(samples, `${name}.qaw`);
    const text = execFileSync(qaw, ['convert', file, '--to', 'text', '-o', '-'], { encoding: 'utf8' });
    const doc = await open(readFileSync(file));
    assert.ok(doc instanceof QawDocument);
    assert.equal(doc.text(), text, name);
    assert.equal(doc.paragraphs().map((p) => p.text()).join(''), text, name);
    const pages = doc.pages(30);
    assert.equal(pages.reduce((sum, p) => sum + p.count, 0), doc.paragraphCount);
    const word = text.match(/[A-Za-z]{6,}/)[0];
    const hits = doc.find(word.toUpperCase());
    assert.ok(hits.length >= 1);
    const [hit] = hits;
    assert.equal(doc.paragraphs(hit.paragraph, 1)[0].text().substr(hit.start, hit.length), word);
    assert.equal(doc.verdict.kind, 'document');
  }
  // The page's columns come from the document's layout: report's paragraphs are indented.
  const report = await open(readFileSync(path.join(samples, 'report.qaw')));
  assert.ok(report.paragraphs().some((p) => p.left > 0));
  await assert.rejects(open(Buffer.from('%PDF-1.4\n')), (e) => e instanceof QawError &&
    e.reason === 'not-document' && e.verdict.kind === 'not-a-document');
});

// ODT of the samples and of the independent generator's documents (another program's
// layouts; QAW_INDEPENDENT: the folder tests/independent/salvage_cases.py wrote), in Node.
test('writeOdt writes the ODT qaw convert writes, and refuses what qaw refuses', async () => {
  const files = ['letter', 'report'].map((name) => path.join(samples, `${name}.qaw`));
  const independent = process.env.QAW_INDEPENDENT && path.join(process.env.QAW_INDEPENDENT, 'sound');
  if (independent) {
    files.push(...readdirSync(independent).filter((name) => name.endsWith('.qaw'))
      .map((name) => path.join(independent, name)));
  }
  let compared = 0;
  for (const file of files) {
    const run = spawnSync(qaw, ['convert', file, '--to', 'odt', '-o', '-'], { maxBuffer: 1 << 26 });
    const written = writeOdt(readFileSync(file), path.basename(file));
    if (run.status !== 0) {
      await assert.rejects(written, (e) => e instanceof QawError && e.reason === 'download', file);
      continue;
    }
    const odt = await written;
    assert.ok(Buffer.from(odt).equals(run.stdout), `${file}: ${odt.length} bytes, qaw's ${run.stdout.length}`);
    compared += 1;
  }
  assert.ok(compared >= (independent ? 10 : 2), `${compared} compared`);
  await assert.rejects(writeOdt(Buffer.from('%PDF-1.4\n'), 'notes.pdf'),
    (e) => e instanceof QawError && e.reason === 'download');
});
