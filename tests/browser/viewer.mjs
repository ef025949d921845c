// The viewer page in headless Chromium: documents opened through qawViewer.open from
// file://, checked against the qaw command's text and event trace (the native module), paged
// forward and back, resized, searched, printed, copied from, dropped on the page, and given
// damaged and foreign files.
// Usage: node viewer.mjs PAGE QAW SAMPLES_DIR OUT_DIR
// With QAW_VIEWER_SERVE=DIR the page is PAGE in DIR served over HTTP (a page that embeds the
// installed package), and QAW_VIEWER_WASM names the module's WebAssembly.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from './launch.mjs';
import { serveFolder } from './serve.mjs';

const [pagePath, qaw, samplesDir, outDir] = process.argv.slice(2);
mkdirSync(outDir, { recursive: true });

const qawText = (file) => execFileSync(qaw, ['convert', file, '--to', 'text', '-o', '-'],
  { encoding: 'utf8', maxBuffer: 1 << 28 });
// qaw check's verdict on bytes, written to a file for it.
function qawCheck(name, bytes) {
  const file = path.join(outDir, `${name.replace(/\W+/g, '-')}.check.qaw`);
  writeFileSync(file, bytes);
  const run = spawnSync(qaw, ['check', '--json', file], { encoding: 'utf8' });
  const { verdict, reason = '', record = null, offset = null, warnings } = JSON.parse(run.stdout);
  return { kind: verdict, reason, record, offset, warnings };
}
const qawEvents = (file) => execFileSync(qaw, ['convert', file, '--to', 'events', '-o', '-'],
  { encoding: 'utf8', maxBuffer: 1 << 28 }).trim().split('\n').map((l) => JSON.parse(l));

// Three in four laid out as another program might have written them (random bytes where
// readers discard them, the parts elsewhere); 'overlap' rewrites its index by the writer's
// own layout, and a source with its own @foreign line keeps it.
function build(name, markup) {
  const source = path.join(outDir, `${name}.markup`);
  const document = path.join(outDir, `${name}.qaw`);
  const key = [...name].reduce((hash, c) => (hash * 31 + c.charCodeAt(0)) >>> 0, 7);
  const own = name === 'overlap' || String(markup).includes('@foreign') || key % 4 === 0;
  writeFileSync(source, (own ? '' : `@foreign seed=${key}\n`) + markup);
  execFileSync(qaw, ['build', source, '-o', document]);
  return document;
}

// Writer-made documents for what the samples do not show.
const fixtures = {
  // Every control byte's glyph, and a few of the upper half; byte 0 stands for no character.
  glyphs: build('glyphs', `${[...Array(32).keys()].map((i) => `{byte ${i}}`).join('')}` +
    '{byte 127}{byte 128}{byte 176}{byte 219}{byte 225}{byte 254}\n'),
  // A wide page and a narrow one, each with a paragraph that has to wrap.
  wide: build('wide', `@layout width=120 left=5 right=5\n${'wide '.repeat(60)}\n\n{right}end\n`),
  // The last paragraph runs to the end of the document without a paragraph end.
  narrow: build('narrow', `@layout width=40 left=2 right=2\n${'narrow '.repeat(30)}\n\n` +
    'no end {noend}\n'),
  // Reading starts at the second record.
  later: build('later', 'Skipped\n\nShown first\n\n{b}Shown next{/b}\n\n@start 1\n'),
  empty: build('empty', ''),
  // Records whose flags switch off what the text before them left on, on every page: the
  // pages, each read from its kept place, must show what one read straight through shows.
  flags: build('flags', [...Array(150).keys()].map((i) => (i % 2 ? `@record flags=${i % 64}\n` : '') +
    `${i % 3 ? '{b}' : '{/b}'}${i % 5 ? '{u}' : ''}Paragraph ${i}, {i}partly{/i} in italic.\n`)
    .join('\n')),
  // Superscript and subscript on at once.
  both: build('both', 'x{sup}{sub}y{/sub}{/sup}\n'),
  // Lines whose every word changes the attributes: pages of some 300 styled runs, which the
  // viewer paints on a canvas; a tab among them, some paragraphs centred or to the right.
  runs: build('runs', `@layout width=100 left=4 right=4\n${[...Array(40).keys()].map((p) =>
    ['', '{center}', '{right}', '', ''][p % 5] + [...Array(48).keys()].map((j) => {
      const tag = ['b', 'i', 'u', 's', 'sup', 'sub'][(p + j) % 6];
      return `{${tag}}w${p * 48 + j}x{/${tag}}${j === 20 ? '{tab}' : ' '}`;
    }).join('')).join('\n\n')}\n`),
  // About 300 KB in many records, several paragraphs to a record.
  big: build('big', `@together\n${[...Array(3000).keys()].map((i) =>
    `Paragraph ${i} of a long document, long enough to fill a line or so of the page.\n`)
    .join('\n')}`),
  // Every character byte and every code of the text language.
  fidelity: build('fidelity', readFileSync(new URL('../fixtures/fidelity.markup', import.meta.url))),
};

const samples = {
  letter: { file: path.join(samplesDir, 'letter.qaw'), columns: [85, 10, 10] },
  report: { file: path.join(samplesDir, 'report.qaw'), columns: [85, 10, 10] },
  long: { file: path.join(samplesDir, 'long.qaw'), columns: [85, 10, 10] },
  wide: { file: fixtures.wide, columns: [120, 5, 5] },
  narrow: { file: fixtures.narrow, columns: [40, 2, 2] },
  later: { file: fixtures.later, columns: [85, 10, 10] },
  flags: { file: fixtures.flags, columns: [85, 10, 10] },
  fidelity: { file: fixtures.fidelity, columns: [85, 10, 10] },
};

// What each paragraph should look like, from the native module's event trace; each byte's
// character is taken from qaw's text, which holds one for every byte, tab, page break and
// paragraph end of the trace.
function expectedParagraphs(events, characters, [width, , rightMargin]) {
  let next = 0;
  const limit = width - rightMargin;
  const names = { 1: 'left', 2: 'right', 3: 'center' };
  const on = new Set();
  let align = 1;
  let indents = [0, 0, 0];
  let spacing = 240;
  let text = '';
  let bold = '';
  let italic = '';
  let underline = '';
  const out = [];
  const close = () => {
    const [left, right, first] = indents.map((t) => Math.trunc(t / 144));
    out.push({ align: names[align], left, first: first - left, width: limit - right - left,
      step: spacing / 240, text, bold, italic, underline });
    text = bold = italic = underline = '';
  };
  for (const { routine, args } of events) {
    if (routine === 1) {
      const c = characters[next++];
      if (c === ' ') continue;
      text += c;
      if (on.has(2)) bold += c;
      if (on.has(4)) italic += c;
      if (on.has(3)) underline += c;
    } else if (routine === 2) {
      next += 1;
    } else if (routine === 5 && args[0] === 1) {
      next += 1;
      close();
    } else if (routine === 5 && args[0] === 2 && text !== '') {
      close();
    } else if (routine === 33) {
      spacing = args[1];
    } else if (routine === 99 && args[0] === 8) {
      if (args[2]) on.add(args[1]); else on.delete(args[1]);
    } else if (routine === 99 && args[0] === 12) {
      align = args[1];
    } else if (routine === 99 && args[0] === 13) {
      indents = args.slice(1, 4).map((v) => v | 0);
    }
  }
  return out;
}

const served = process.env.QAW_VIEWER_SERVE ? await serveFolder(process.env.QAW_VIEWER_SERVE)
  : null;
const pageUrl = served ? served.url(pagePath) : pathToFileURL(pagePath).href;
const wasmPath = process.env.QAW_VIEWER_WASM ??
  path.join(path.dirname(pagePath), 'qaw-viewer-module.wasm');
const browser = await launchBrowser();
let passed = 0;
let failed = 0;
async function check(name, body) {
  try {
    await body();
    passed += 1;
  } catch (error) {
    failed += 1;
    console.error(`FAIL ${name}: ${error.stack}`);
  }
}

try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  await page.goto(pageUrl);
  await page.waitForFunction(() => window.qawViewer);

  const open = (file) => page.evaluate(async (b64) => {
    const binary = atob(b64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    try {
      return { ok: true, ...(await window.qawViewer.open(bytes)) };
    } catch (error) {
      return { ok: false, error: error.message, verdict: error.verdict };
    }
  }, Buffer.from(typeof file === 'string' ? readFileSync(file) : file).toString('base64'));
  const show = (n) => page.evaluate((k) => window.qawViewer.show(k), n);
  const shown = () => page.evaluate(() => ({
    page: window.qawViewer.page(),
    text: window.qawViewer.text(),
    html: document.getElementById('sheet').innerHTML,
  }));
  const message = () => page.$eval('#message', (m) => ({ text: m.textContent, kind: m.className }));
  // The page's paragraphs as the browser computed them, in columns of the monospaced font.
  const paragraphs = () => page.evaluate(() => {
    const probe = document.getElementById('probe').getBoundingClientRect();
    const ch = probe.width / 10;
    const columns = (px) => Math.round(parseFloat(px) / ch);
    const spans = (p, test) => [...p.querySelectorAll('span')].filter((s) => test(getComputedStyle(s)))
      .map((s) => s.textContent).join('').replace(/ /g, '');
    return [...document.querySelectorAll('#sheet .para')].map((p) => {
      const style = getComputedStyle(p);
      // A page break's rule goes across the page: the first line of text has the indent.
      const line = p.querySelector('.line:not(.page-break)') ?? p.querySelector('.line');
      return {
        align: style.textAlign,
        left: columns(style.marginLeft),
        first: columns(getComputedStyle(line).marginLeft),
        width: columns(style.width),
        step: Math.round(parseFloat(getComputedStyle(line).marginBottom) / probe.height) + 1,
        text: [...p.querySelectorAll('.line')].map((l) => l.textContent).join('').replace(/ /g, ''),
        bold: spans(p, (s) => Number(s.fontWeight) >= 700),
        italic: spans(p, (s) => s.fontStyle === 'italic'),
        underline: spans(p, (s) => s.textDecorationLine.includes('underline')),
      };
    });
  });
  async function allPages(count) {
    const pages = [];
    for (let n = 1; n <= count; n++) {
      assert.equal(await show(n), n);
      pages.push(await shown());
    }
    return pages;
  }

  for (const [name, sample] of Object.entries(samples)) {
    await check(`${name}: text, styles and paging`, async () => {
      const result = await open(sample.file);
      assert.ok(result.ok, result.error);
      assert.ok(result.pages >= 1);
      await page.screenshot({ path: path.join(outDir, `${name}.png`) });
      const forward = await allPages(result.pages);
      assert.equal(forward.map((p) => p.text).join(''), qawText(sample.file));

      const seen = [];
      for (let n = 1; n <= result.pages; n++) {
        await show(n);
        seen.push(...await paragraphs());
      }
      const wanted = expectedParagraphs(qawEvents(sample.file), [...qawText(sample.file)],
        sample.columns);
      assert.deepEqual(seen, wanted);

      for (let n = result.pages; n >= 1; n--) {
        await show(n);
        assert.deepEqual(await shown(), forward[n - 1], `page ${n} going back`);
      }
    });
  }

  await check('tab stops line a table up, page breaks begin pages', async () => {
    const result = await open(samples.report.file);
    const pages = await allPages(result.pages);
    for (const [n, p] of pages.entries()) {
      assert.ok(!p.text.slice(1).includes('\f'), `page ${n + 1} has a page break inside it`);
    }
    const figures = pages.findIndex((p) => p.text.includes('District'));
    await show(figures + 1);
    // Each cell starts at the first stop (every eight columns from the paragraph's left
    // column) past the end of the cell before it.
    const rows = await page.$$eval('#sheet .line', (lines) => lines.map((l) => l.textContent)
      .filter((t) => /^(District|North|Coast|Hills)/.test(t)));
    assert.equal(rows.length, 4);
    for (const row of rows) {
      const cells = [...row.matchAll(/\S+/g)];
      for (let i = 1; i < cells.length; i++) {
        const end = cells[i - 1].index + cells[i - 1][0].length;
        assert.equal(cells[i].index, end - (end % 8) + 8, JSON.stringify(row));
      }
    }
  });

  await check('the page is monospaced, in the document\'s width', async () => {
    for (const [name, sample] of Object.entries(samples)) {
      await open(sample.file);
      const sheet = await page.evaluate(() => {
        const sheet = document.getElementById('sheet');
        const probe = document.getElementById('probe');
        const width = (text) => {
          probe.textContent = text;
          return probe.getBoundingClientRect().width;
        };
        const result = { family: getComputedStyle(sheet).fontFamily, narrow: width('iiiiiiiiii'),
          wide: width('WWWWWWWWWW'), box: width('■☺░═│') / 5 };
        result.ch = width('0123456789') / 10;
        result.width = sheet.getBoundingClientRect().width;
        return result;
      });
      assert.match(sheet.family, /monospace/);
      assert.equal(sheet.narrow, sheet.wide);
      assert.ok(Math.abs(sheet.box - sheet.ch) < 0.01, `${name}: box glyphs ${sheet.box} vs ${sheet.ch}`);
      assert.ok(Math.abs(sheet.width / sheet.ch - sample.columns[0]) < 0.5,
        `${name}: ${sheet.width / sheet.ch} columns`);
    }
  });

  await check('code page 437 as the screen showed it', async () => {
    const result = await open(fixtures.glyphs);
    assert.ok(result.ok, result.error);
    const text = await page.evaluate(() => window.qawViewer.text());
    assert.equal(text,
      '\uFFFD☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂Ç░█ß■\n');
    assert.equal(text, qawText(fixtures.glyphs));
    const shownText = await page.$eval('#sheet', (s) => s.textContent);
    assert.equal(shownText, text.trim());
  });

  await check('superscript and subscript on at once show as qaw\'s HTML and ODT do', async () => {
    assert.ok((await open(fixtures.both)).ok);
    const shift = await page.evaluate(() => [...document.querySelectorAll('#sheet span')]
      .filter((s) => s.textContent === 'y').map((s) => getComputedStyle(s).verticalAlign));
    // Raised, by the paragraph model's length.
    assert.equal(shift.length, 1);
    assert.ok(parseFloat(shift[0]) > 0, shift[0]);
  });

  await check('a page of many styled runs is painted as its elements would draw it', async () => {
    // The same document in a page that draws every run as an element.
    const other = await browser.newPage();
    await other.setViewport({ width: 1000, height: 700 });
    await other.goto(`${pageUrl}?draw=elements`);
    await other.waitForFunction(() => window.qawViewer);
    const bytes = readFileSync(fixtures.runs).toString('base64');
    // Matches all over the page compared, the current one among them.
    const query = 'w12';
    // Each in front when it draws: a page behind another gets no frames.
    const state = async (p, n, q = query) => {
      await p.bringToFront();
      await p.evaluate(async (b64, k, q) => {
        const binary = atob(b64);
        const u = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; i++) u[i] = binary.charCodeAt(i);
        await window.qawViewer.open(u);
        // Laid out again, if the buttons and notes the open brings change the view's size.
        for (let i = 0; i < 2; i++) {
          await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 20)));
        }
        window.qawViewer.show(k);
        if (q) window.qawViewer.find(q);
        // And again once the find's count in the header may have changed the view's size.
        for (let i = 0; i < 2; i++) {
          await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 20)));
        }
      }, bytes, n, q);
      return p.evaluate(() => {
        const sheet = document.getElementById('sheet').getBoundingClientRect();
        const canvas = document.getElementById('paint');
        const box = canvas.getBoundingClientRect();
        return {
          painted: document.getElementById('sheet').classList.contains('painted'),
          canvas: !canvas.hidden && box.width > 0,
          covers: Math.abs(box.left - sheet.left) < 1 && Math.abs(box.top - sheet.top) < 1 &&
            box.right >= sheet.right - 1 && box.bottom >= sheet.bottom - 1,
          spans: document.querySelectorAll('#sheet span').length,
          text: window.qawViewer.text(),
          clip: { x: sheet.left, y: sheet.top, width: sheet.width, height: sheet.height },
        };
      });
    };
    // The pixels of `clip` in `p`, in grey, each the mean of a 3x3 block, so that the two
    // ways may differ by a pixel's antialiasing but not by a glyph.
    const pixels = async (p, clip, name) => {
      await p.bringToFront();
      // A frame drawn in front first, so that the shot is not the one kept from behind.
      await p.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 20))));
      const png = await p.screenshot({ clip, encoding: 'base64' });
      if (name) writeFileSync(path.join(outDir, `${name}.png`), Buffer.from(png, 'base64'));
      return p.evaluate(async (data) => {
        const image = new Image();
        image.src = `data:image/png;base64,${data}`;
        await image.decode();
        const c = document.createElement('canvas');
        c.width = image.width;
        c.height = image.height;
        const g = c.getContext('2d');
        g.drawImage(image, 0, 0);
        const { data: rgba, width, height } = g.getImageData(0, 0, c.width, c.height);
        const out = [];
        for (let y = 0; y + 3 <= height; y += 3) {
          for (let x = 0; x + 3 <= width; x += 3) {
            let sum = 0;
            for (let dy = 0; dy < 3; dy++) {
              for (let dx = 0; dx < 3; dx++) {
                const i = ((y + dy) * width + x + dx) * 4;
                sum += rgba[i] * 0.3 + rgba[i + 1] * 0.59 + rgba[i + 2] * 0.11;
              }
            }
            out.push(sum / 9);
          }
        }
        return out;
      }, png);
    };
    const difference = (a, b) => a.reduce((sum, v, i) => sum + Math.abs(v - (b[i] ?? 0)), 0) / a.length;
    try {
      // At one device pixel to the CSS pixel and at two, as on a finer screen.
      for (const ratio of [2, 1]) {
        for (const p of [page, other]) {
          await p.bringToFront();
          await p.setViewport({ width: 1000, height: 700, deviceScaleFactor: ratio });
          await p.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 50))));
        }
        const painted = await state(page, 3);
        const drawn = await state(other, 3);
        assert.deepEqual([painted.painted, painted.canvas, painted.covers, painted.spans],
          [true, true, true, 0]);
        assert.deepEqual([drawn.painted, drawn.spans > 200], [false, true]);
        assert.equal(painted.text, drawn.text);
        const same = difference(await pixels(page, painted.clip, `painted-${ratio}`),
          await pixels(other, drawn.clip, `drawn-${ratio}`));
        // A page's worth of other words, drawn the same way, as the measure of a difference.
        const otherPage = await state(other, 2, '');
        const unlike = difference(await pixels(page, painted.clip),
          await pixels(other, otherPage.clip));
        assert.ok(same * 4 < unlike,
          `at ${ratio}: painted and drawn differ by ${same}, other pages by ${unlike}`);
      }
      await other.evaluate(() => window.qawViewer.show(3));

      // A selection copies as it does from the elements: from the 3rd character of the
      // second line to the 10th of the fifth.
      const select = (p) => p.evaluate(() => {
        const lines = document.querySelectorAll('#sheet .line');
        const at = (line, offset) => {
          const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
          for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            if (offset <= node.data.length) return [node, offset];
            offset -= node.data.length;
          }
          return [line, line.childNodes.length];
        };
        const range = document.createRange();
        range.setStart(...at(lines[1], 2));
        range.setEnd(...at(lines[4], 9));
        const selection = document.getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
        return window.qawViewer.selectedText();
      });
      const copied = await select(page);
      assert.equal(copied, await select(other));
      assert.ok(copied.length > 100 && copied.includes('\t'), JSON.stringify(copied));
      // Selected with the mouse, the page is drawn as elements from the press on, so that
      // the selection shows on what is drawn; the next page is painted again.
      await page.bringToFront();
      const lineAt = (n) => page.$$eval('#sheet .line', (lines, k) => {
        const box = lines[k].getBoundingClientRect();
        return { x: box.left + 20, y: box.top + box.height / 2 };
      }, n);
      const from = await lineAt(1);
      const to = await lineAt(4);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(to.x, to.y, { steps: 4 });
      await page.mouse.up();
      const dragged = await page.evaluate(() => ({
        painted: document.getElementById('sheet').classList.contains('painted'),
        hidden: document.getElementById('paint').hidden,
        spans: document.querySelectorAll('#sheet span').length,
        copied: window.qawViewer.selectedText(),
      }));
      assert.deepEqual([dragged.painted, dragged.hidden, dragged.spans > 200],
        [false, true, true]);
      assert.ok(dragged.copied?.length > 100 && copied.includes(dragged.copied.slice(10, 60)),
        JSON.stringify(dragged.copied));
      await page.evaluate(() => window.qawViewer.show(2));
      assert.equal(await page.$eval('#sheet', (s) => s.classList.contains('painted')), true);
      await page.evaluate(() => window.qawViewer.show(3));

      // Another size of the window paints the page again over the sheet where it now is.
      await page.bringToFront();
      await page.setViewport({ width: 800, height: 600 });
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 50))));
      const moved = await page.evaluate(() => {
        const sheet = document.getElementById('sheet').getBoundingClientRect();
        const box = document.getElementById('paint').getBoundingClientRect();
        // On whole pixels: less than one to the left of the sheet and above it.
        return [box.left - sheet.left, box.top - sheet.top, box.width - sheet.width];
      });
      assert.ok(moved[0] > -1 && moved[0] <= 0 && moved[1] > -1 && moved[1] <= 0 && moved[2] >= 0,
        JSON.stringify(moved));
      // Printed pages are elements, never painted; a page of few runs is not painted either.
      await page.evaluate(() => window.qawViewer.preparePrint());
      assert.ok(await page.$$eval('#print-view span', (s) => s.length) > 200);
      assert.ok((await open(samples.long.file)).ok);
      assert.deepEqual(await page.evaluate(() => [
        document.getElementById('sheet').classList.contains('painted'),
        document.getElementById('paint').hidden]), [false, true]);
    } finally {
      await other.close();
      await page.bringToFront();
      await page.setViewport({ width: 1000, height: 700 });
    }
  });

  await check('damaged and foreign files get a message, and the page stays usable', async () => {
    const letter = readFileSync(samples.letter.file);
    const cases = [
      { name: 'empty file', bytes: Buffer.alloc(0), refused: /is not a Q&A Write document/ },
      { name: 'foreign', bytes: Buffer.from('%PDF-1.4 not a document at all\n'.repeat(40)),
        refused: /is not a Q&A Write document/ },
      // These begin as documents: damaged, not foreign.
      { name: 'header only', bytes: letter.subarray(0, 30), refused: /damaged or cut short/ },
      { name: 'cut short', bytes: letter.subarray(0, letter.length - 200),
        refused: /damaged or cut short/ },
    ];
    // Record 5 made longer than the rest of the file: the data ends inside it.
    const longer = Buffer.from(letter);
    longer.writeUInt16LE(0x7000, 38 + 11 * 5 + 4);
    cases.push({ name: 'a record past the end', bytes: longer, refused: false });
    const full = qawText(samples.letter.file);
    for (const c of cases) {
      const result = await open(c.bytes);
      // The one verdict, as qaw check gives it, with the place its reason names.
      const { kind, reason, record, offset, warnings } = result.verdict;
      assert.deepEqual({ kind, reason, record, offset, warnings }, qawCheck(c.name, c.bytes),
        c.name);
      const said = await message();
      assert.equal(said.kind, 'error', `${c.name}: ${JSON.stringify(said)}`);
      if (c.refused) {
        assert.equal(result.ok, false, c.name);
        assert.match(result.error, c.refused, c.name);
        assert.equal(result.error, said.text);
      } else {
        assert.ok(result.ok && result.damaged, `${c.name}: ${JSON.stringify(result)}`);
        assert.match(said.text, /damaged/);
        const pages = await allPages(result.pages);
        assert.ok(full.startsWith(pages.map((p) => p.text).join('')), c.name);
      }
      const again = await open(samples.letter.file);
      assert.ok(again.ok, `${c.name}: the letter after it`);
      assert.equal((await allPages(again.pages)).map((p) => p.text).join(''), full);
      assert.equal((await message()).kind, '');
    }
  });

  await check('page turns read from kept places, never from the start', async () => {
    const size = readFileSync(fixtures.big).length;
    const result = await open(fixtures.big);
    const bytesRead = () => page.evaluate(() => window.qawViewer.bytesRead());
    // Each turn reads its page and at most a buffer on either side of it (nothing, when the
    // module still holds the bytes).
    const bound = size / result.pages + 3 * 2048;
    for (const n of [result.pages, 1, Math.ceil(result.pages / 2), result.pages - 1, 2]) {
      const before = await bytesRead();
      await show(n);
      const read = (await bytesRead()) - before;
      assert.ok(read < bound, `page ${n}: ${read} bytes read, bound ${bound}`);
    }
    assert.ok(bound * 4 < size, 'the document is long enough to tell');
  });

  await check('pages shown while the rest is still being read are those of the whole read', async () => {
    // About 3 MB: read in many turns after its first page is shown.
    const file = build('huge', `@together\n${[...Array(30000).keys()].map((i) =>
      `Paragraph ${i} of a huge document, long enough to fill a line or so of the page.\n`)
      .join('\n')}`);
    const during = await page.evaluate(async (b64) => {
      const binary = atob(b64);
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      const viewer = window.qawViewer;
      const seen = {};
      const opening = viewer.open(bytes, { shown: () => { seen.first = viewer.text(); } });
      await new Promise((resolve) => setTimeout(resolve, 0));
      seen.pagesSoFar = viewer.pages();
      seen.countShown = document.getElementById('page-count').textContent;
      viewer.show(40);
      seen.page40 = viewer.text();
      const result = await opening;
      return { ...seen, result };
    }, readFileSync(file).toString('base64'));
    assert.ok(during.result.pages > 100, JSON.stringify(during.result));
    // It was still reading, and said so.
    assert.ok(during.pagesSoFar < during.result.pages, `${during.pagesSoFar} pages so far`);
    assert.match(during.countShown, /…$/);
    assert.equal(await page.$eval('#page-count', (e) => e.textContent), String(during.result.pages));
    const pages = await allPages(during.result.pages);
    assert.equal(during.first, pages[0].text);
    assert.equal(during.page40, pages[39].text);
    assert.equal(pages.map((p) => p.text).join(''), qawText(file));
  });

  await check('a file chosen with the picker, and the keys that turn pages', async () => {
    await (await page.$('#file')).uploadFile(samples.report.file);
    await page.waitForFunction(() => window.qawViewer.text().startsWith('Quarterly Report'));
    assert.equal(await page.$eval('#file-name', (e) => e.textContent), 'report.qaw');
    await page.keyboard.press('PageDown');
    assert.equal(await page.evaluate(() => window.qawViewer.page()), 2);
    await page.keyboard.press('End');
    assert.equal(await page.evaluate(() => window.qawViewer.page()),
      await page.evaluate(() => window.qawViewer.pages()));
    await page.keyboard.press('Home');
    assert.equal(await page.evaluate(() => window.qawViewer.page()), 1);
  });

  await check('the verdict: what a sound document leaves unread is noted, as qaw check warns', async () => {
    const result = await open(fixtures.later);
    assert.ok(result.ok && !result.damaged, JSON.stringify(result));
    assert.equal(result.verdict.kind, 'document');
    assert.equal(result.verdict.warnings.length, 1);
    const said = await message();
    assert.equal(said.kind, 'note');
    assert.match(said.text, /start record/);
    assert.equal((await open(samples.letter.file)).verdict.warnings.length, 0);
    assert.equal((await message()).kind, '');
  });

  await check('a document without text says so', async () => {
    const result = await open(fixtures.empty);
    assert.ok(result.ok, result.error);
    assert.equal(result.pages, 0);
    assert.equal(await page.evaluate(() => window.qawViewer.text()), '');
    assert.deepEqual(await message(), { text: 'The document holds no text.', kind: 'note' });
  });

  await check('records that make the module read the same text again and again', async () => {
    // 32767 one-paragraph records, each entry pointing at the first record's text and long
    // enough that a window of 50 of them covers all the text: read straight through, every
    // window reads it all again. With paragraph ends that is 21 million paragraphs from
    // 460 KB; without them, one paragraph of 21 million characters.
    const records = 32767;
    for (const { name, text, bytesEach } of [
      { name: 'paragraphs', text: 'x\n\n', bytesEach: 3 },
      { name: 'one paragraph', text: 'x{noend}\n\n', bytesEach: 1 },
    ]) {
      const bytes = Buffer.from(readFileSync(build('overlap', text.repeat(records))));
      const first = bytes.readUInt32LE(38 + 6);
      for (let r = 0; r < records; r++) {
        bytes.writeUInt32LE(first, 38 + 11 * r + 6);
        bytes.writeUInt16LE(Math.floor((bytesEach * records) / 50), 38 + 11 * r + 4);
      }
      const result = await open(bytes);
      assert.ok(result.ok && result.damaged, `${name}: ${JSON.stringify(result)}`);
      const { kind, reason, record, offset, warnings } = result.verdict;
      assert.deepEqual({ kind, reason, record, offset, warnings }, qawCheck(name, bytes), name);
      assert.match((await message()).text, /damaged/, name);
      assert.ok(result.pages < bytes.length / 2, `${name}: ${result.pages} pages`);
      if (result.pages > 0) {
        assert.equal(await show(result.pages), result.pages);
        assert.match(await page.evaluate(() => window.qawViewer.text()), /^(x\n)+$/);
      }
      const again = await open(samples.letter.file);
      assert.ok(again.ok && !again.damaged, `${name}: the letter after it`);
    }
  });

  await check('resizing re-lays the pages from the paragraph shown', async () => {
    const result = await open(samples.long.file);
    assert.ok(result.pages >= 6);
    // A page fits the view as it is once the document is read: with its download buttons,
    // and with the note that a document read with warnings gets above it.
    const fits = () => page.evaluate(async () => {
      // A change of size is seen after a frame's layout, and laid out again in the next.
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 20)));
      await frame();
      await frame();
      const view = document.getElementById('view');
      return view.scrollHeight <= view.clientHeight;
    });
    assert.ok(await fits());
    assert.ok((await open(fixtures.later)).ok);
    assert.equal((await message()).kind, 'note');
    assert.ok(await fits(), 'under a note');
    assert.ok((await open(samples.long.file)).ok);
    await show(6);
    const before = await shown();
    const firstLine = before.text.split('\n')[0];
    await page.setViewport({ width: 700, height: 400 });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 50))));
    assert.ok(await fits());
    const count = await page.evaluate(() => window.qawViewer.pages());
    assert.ok(count > result.pages, `${count} pages after shrinking, ${result.pages} before`);
    const after = await shown();
    assert.ok(after.text.includes(`${firstLine}\n`), 'the paragraph shown stays in view');
    assert.equal((await allPages(count)).map((p) => p.text).join(''), qawText(samples.long.file));
    await page.setViewport({ width: 1000, height: 700 });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 50))));
    assert.equal(await page.evaluate(() => window.qawViewer.pages()), result.pages);
  });

  await check('find highlights every match and steps through them', async () => {
    const result = await open(samples.long.file);
    assert.ok(result.ok);
    const query = 'IS CENTRED';
    const expected = qawText(samples.long.file).toLowerCase().split(query.toLowerCase()).length - 1;
    const found = await page.evaluate((q) => window.qawViewer.find(q), query);
    assert.equal(found.matches, expected);
    const current = async () => page.evaluate(() => ({
      page: window.qawViewer.page(),
      now: [...document.querySelectorAll('#sheet .hit.now')].map((h) => h.textContent).join(''),
      hits: document.querySelectorAll('#sheet .hit').length,
    }));
    const pagesSeen = [];
    for (let i = 0; i < expected; i++) {
      const at = await current();
      assert.equal(at.now, 'is centred');
      assert.ok(at.hits >= 1);
      pagesSeen.push(at.page);
      await page.evaluate(() => window.qawViewer.findNext());
    }
    assert.deepEqual(pagesSeen, [...pagesSeen].sort((a, b) => a - b), 'matches in document order');
    assert.equal((await current()).page, pagesSeen[0], 'next after the last goes round');
    await page.evaluate(() => window.qawViewer.findPrevious());
    assert.equal((await current()).page, pagesSeen[pagesSeen.length - 1]);
    const none = await page.evaluate(() => window.qawViewer.find('no such words here'));
    assert.equal(none.matches, 0);
    assert.equal(await page.$$eval('#sheet .hit', (h) => h.length), 0);
  });

  await check('printing gives one sheet for each page, each page whole', async () => {
    const squeeze = (t) => t.replace(/\s+/g, '');
    for (const name of ['report', 'long']) {
      assert.ok((await open(samples[name].file)).ok);
      // Laid out as printing lays it out, to read each page's text.
      const printed = await page.evaluate(() => window.qawViewer.preparePrint());
      const pages = await page.$$eval('#print-view .print-page', (p) => p.map((s) => s.textContent));
      assert.equal(pages.length, printed);
      const pdf = path.join(outDir, `${name}.pdf`);
      await page.evaluate(() => {
        if (!window.printEvents) {
          for (const kind of ['beforeprint', 'afterprint']) {
            window.addEventListener(kind, () => window.printEvents.push(kind));
          }
        }
        window.printEvents = [];
      });
      writeFileSync(pdf, await page.pdf({ preferCSSPageSize: true }));
      assert.deepEqual(await page.evaluate(() => window.printEvents), ['beforeprint', 'afterprint']);
      const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
      assert.equal(Number(info.match(/^Pages:\s+(\d+)/m)[1]), printed, `${name}: sheets`);
      for (let n = 1; n <= printed; n++) {
        const sheet = execFileSync('pdftotext', ['-layout', '-f', String(n), '-l', String(n), pdf, '-'],
          { encoding: 'utf8' });
        assert.equal(squeeze(sheet), squeeze(pages[n - 1]), `${name}: sheet ${n}`);
      }
      assert.equal(squeeze(pages.join('')), squeeze(qawText(samples[name].file)), name);
      if (name === 'long') assert.ok(printed > 2, `${printed} sheets`);
      // Once printed, the page is the screen's again.
      assert.equal(await page.$$eval('#print-view .print-page', (p) => p.length), 0);
    }
  });

  await check('a selection copies as the document\'s text', async () => {
    await open(samples.report.file);
    const text = qawText(samples.report.file);
    // Selects from `at` characters into the text node holding `from` to the start of the one
    // holding `to` on the page shown, and copies.
    const copy = (from, at, to) => page.evaluate((from, at, to) => {
      const nodes = [];
      const walker = document.createTreeWalker(document.getElementById('sheet'),
        NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) nodes.push(node);
      const start = nodes.find((n) => n.data.includes(from));
      const end = nodes.find((n) => n.data.includes(to));
      const range = document.createRange();
      range.setStart(start, start.data.indexOf(from) + at);
      range.setEnd(end, end.data.indexOf(to));
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      const data = new DataTransfer();
      const event = new ClipboardEvent('copy', { clipboardData: data, bubbles: true,
        cancelable: true });
      start.parentElement.dispatchEvent(event);
      return { text: data.getData('text/plain'), taken: event.defaultPrevented };
    }, from, at, to);
    // From inside a word, across wrapped lines, raised and lowered text and paragraph ends.
    const prose = await copy('Sales rose', 6, 'hanging indent');
    assert.ok(prose.taken);
    assert.equal(prose.text, text.slice(text.indexOf('rose in every'), text.indexOf('hanging indent')));
    assert.ok(prose.text.includes('\n') && !prose.text.includes('district. The text below\n'));
    // A table's rows: tabs as tabs, not the spaces that line them up.
    const pages = await allPages((await open(samples.report.file)).pages);
    await show(pages.findIndex((p) => p.text.includes('District')) + 1);
    const rows = await copy('District', 0, 'Hills');
    assert.equal(rows.text, text.slice(text.indexOf('District'), text.indexOf('Hills')));
    assert.match(rows.text, /\t/);
  });

  await check('a file dropped on the page opens', async () => {
    assert.ok((await open(samples.letter.file)).ok);
    const drop = (name, bytes) => page.evaluate((name, b64) => {
      const binary = atob(b64);
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      const data = new DataTransfer();
      data.items.add(new File([bytes], name));
      const view = document.getElementById('view');
      const options = { dataTransfer: data, bubbles: true, cancelable: true };
      view.dispatchEvent(new DragEvent('dragover', options));
      const marked = document.querySelector('.qaw-viewer').classList.contains('dropping');
      const dropped = new DragEvent('drop', options);
      view.dispatchEvent(dropped);
      return { marked, taken: dropped.defaultPrevented,
        after: document.querySelector('.qaw-viewer').classList.contains('dropping') };
    }, name, Buffer.from(bytes).toString('base64'));
    const dropped = await drop('report.qaw', readFileSync(samples.report.file));
    assert.deepEqual(dropped, { marked: true, taken: true, after: false });
    await page.waitForFunction(() => window.qawViewer.text().startsWith('Quarterly Report'));
    assert.equal(await page.$eval('#file-name', (e) => e.textContent), 'report.qaw');
    await drop('notes.txt', Buffer.from('plain text, not a document\n'));
    await page.waitForFunction(() => document.getElementById('message').className === 'error');
    assert.match((await message()).text, /is not a Q&A Write document/);
  });

  await check('the module keeps its names and its one shared no-op', async () => {
    const wasm = readFileSync(wasmPath);
    const module = new WebAssembly.Module(wasm);
    const header = readFileSync(new URL('../../include/qaw/filter.h', import.meta.url), 'utf8');
    const names = [...header.matchAll(/X\((Vw[A-Za-z]+)\)/g)].map((m) => m[1]);
    assert.equal(names.length, Number(header.match(/QAW_EXPORT_COUNT = (\d+)/)[1]));
    const exported = WebAssembly.Module.exports(module).map((e) => e.name);
    for (const name of names) assert.ok(exported.includes(name), name);
    const imports = {};
    for (const { module: from, name } of WebAssembly.Module.imports(module)) {
      imports[from] ??= {};
      imports[from][name] = () => 0;
    }
    const { exports } = new WebAssembly.Instance(module, imports);
    for (const alias of ['VwGetSectionData', 'VwSetSectionData', 'VwStreamClose', 'VwStreamReadRecord']) {
      assert.equal(exports[alias], exports.VwDoSpecial, alias);
    }
  });
} finally {
  await browser.close();
  await served?.close();
}
console.log(`viewer in the browser: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
