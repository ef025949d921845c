// The viewer's core in Node, without a browser: the batch decoded, lines broken, pages cut,
// text found, and documents opened with the module built to WebAssembly, against qaw.
// QAW_WEB_PACKAGE: the staged package (build/web/web/package); QAW: the qaw command;
// QAW_SAMPLES: the folder of the built samples.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

const packageDir = process.env.QAW_WEB_PACKAGE;
assert.ok(packageDir, 'QAW_WEB_PACKAGE is not set');
const load = (name) => import(pathToFileURL(path.resolve(packageDir, 'core', name)).href);
const { EVENT, GLYPHS, MODULE, WORD } = await load('numbers.js');
const { readBatch, Formatting, TAB, PAGE_BREAK } = await load('batch.js');
const { wrap, columnsOf, screenLines } = await load('layout.js');
const { paginate, pageOf, BREAK_BEFORE, BREAK_AFTER } = await load('pagination.js');
const { findAll } = await load('search.js');
const { open, QawError } = await load('index.js');

const word = (kind, operand = 0) => ((kind << WORD.kKindShift) | operand) >>> 0;
const characters = (text) => [...text].map((c) => word(EVENT.kCharacter, c.charCodeAt(0)));
const decode = (words) => {
  const paragraphs = [];
  readBatch(Uint32Array.from(words), words.length, new Formatting(),
    (p) => paragraphs.push(p.copy()));
  return paragraphs;
};

test('the batch becomes paragraphs with their cells, attributes and format', () => {
  const on = (attribute) => word(EVENT.kAttribute, attribute | WORD.kAttributeOn);
  const paragraphs = decode([
    ...characters('a'), on(MODULE.ATTRIBUTE_BOLD), ...characters('b'), word(EVENT.kTab),
    word(EVENT.kAttribute, MODULE.ATTRIBUTE_BOLD), word(EVENT.kCharacter, 1),
    word(EVENT.kAlignment, MODULE.ALIGN_CENTER), word(EVENT.kSpacing, 480),
    // Indents are signed twips in the three words after their own.
    word(EVENT.kIndents), 1440, -288 >>> 0, 720, word(EVENT.kFont, 3),
    word(EVENT.kParagraphEnd),
    word(EVENT.kPageBreak), ...characters('z'), word(EVENT.kEnd),
  ]);
  assert.equal(paragraphs.length, 2);
  const [first, last] = paragraphs;
  assert.equal(first.text(), `ab\t${GLYPHS[1]}\n`);
  assert.deepEqual([...first.attributes], [0, 1, 1, 0]);
  assert.deepEqual([first.left, first.right, first.first, first.alignment, first.spacing],
    [1440, -288, 720, MODULE.ALIGN_CENTER, 480]);
  // The last paragraph ends with the document, not with a paragraph end, and keeps the
  // format the first left.
  assert.equal(last.ended, false);
  assert.equal(last.text(), '\fz');
  assert.equal(last.units[0], PAGE_BREAK);
  assert.equal(last.spacing, 480);
  assert.deepEqual(decode([word(EVENT.kEnd)]), []);
});

test('lines break as a screen breaks them', () => {
  const page = { width: 30, left: 0, right: 0 };
  const cells = (text) => Uint16Array.from(text, (c) => (c === '\t' ? TAB : c === '\f'
    ? PAGE_BREAK : c.charCodeAt(0)));
  const lines = (text, format = {}, width = 10) => {
    const units = cells(text);
    const out = [];
    wrap(units, units.length, columnsOf({ left: 0, right: 0, first: 0, ...format },
      { ...page, width }), (from, to) => out.push(String.fromCharCode(...units.subarray(from, to))));
    return out;
  };
  const cases = [
    { text: 'aaaa bbbb cccc', want: ['aaaa bbbb ', 'cccc'] },
    { text: 'aaaaaaaaaaaaaa', want: ['aaaaaaaaaa', 'aaaa'] },  // a word longer than the line
    { text: 'aaaa       bbbb', want: ['aaaa       ', 'bbbb'] },  // blanks may pass the edge
    { text: 'a\tb', width: 12, want: ['a\tb'] },
    { text: 'a\tbbbb', width: 11, want: ['a\t', 'bbbb'] },  // the tab takes it to column 8
    { text: 'ab\fcd', want: ['ab', '\f', 'cd'] },
    { text: '', want: [''] },
    // 2 columns of first-line indent (288 twips) and 4 of left indent for the others.
    { text: 'aaaa bbbb cc dd ee', format: { first: 288, left: 576 }, width: 16,
      want: ['aaaa bbbb cc ', 'dd ee'] },
  ];
  for (const c of cases) {
    assert.deepEqual(lines(c.text, c.format, c.width), c.want, JSON.stringify(c.text));
  }
  // Indents the page cannot hold stay on its 75 columns, each line ten wide at least, the
  // right indent giving way where they cross.
  const letter = { width: 85, left: 10, right: 10 };
  const kept = [
    { format: { left: -1018656, right: 0, first: -1018656 }, want: { left: 0, first: 0, right: 75 } },
    { format: { left: 1440, right: 36720, first: 1440 }, want: { left: 10, first: 10, right: 20 } },
    { format: { left: 7200, right: 4320, first: 7920 }, want: { left: 50, first: 55, right: 65 } },
    { format: { left: 30240, right: -5000, first: 34560 }, want: { left: 65, first: 65, right: 75 } },
    { format: { left: 1440, right: 1440, first: 2160 }, want: { left: 10, first: 15, right: 65 } },
  ];
  for (const c of kept) assert.deepEqual(columnsOf(c.format, letter), c.want, JSON.stringify(c.format));
  // Double spacing: each line of text takes two screen lines, a page break one.
  const double = { left: 0, right: 0, first: 0, spacing: 2 * MODULE.TWIPS_PER_LINE_STEP };
  const units = cells('aaaa bbbb cccc\fdd');
  assert.equal(screenLines(units, units.length, double, { ...page, width: 10 }), 7);
});

test('pages fill to their lines and start at page breaks', () => {
  const b = BREAK_BEFORE;
  const a = BREAK_AFTER;
  const cases = [
    { lines: [3, 3, 3, 3], breaks: [0, 0, 0, 0], capacity: 6, want: [0, 2] },
    { lines: [3, 9, 1], breaks: [0, 0, 0], capacity: 6, want: [0, 1, 2] },  // too long alone
    { lines: [1, 1, 1, 1], breaks: [0, b, 0, 0], capacity: 9, want: [0, 1] },
    { lines: [1, 1, 1, 1], breaks: [0, 0, a, 0], capacity: 9, want: [0, 3] },
    { lines: [], breaks: [], capacity: 9, want: [0] },
  ];
  for (const c of cases) {
    assert.deepEqual(paginate(c.lines.length, c.lines, c.breaks, c.capacity), c.want,
      JSON.stringify(c));
  }
  const starts = [0, 4, 9, 20];
  assert.deepEqual([0, 3, 4, 8, 9, 19, 20, 500].map((p) => pageOf(starts, p)),
    [0, 0, 1, 1, 2, 2, 3, 3]);
});

test('find matches case aside, within one paragraph', () => {
  const paragraphs = ['One Two\n', 'two one\n', 'tw', 'o\n'];
  const ends = [];
  let at = 0;
  for (const p of paragraphs) ends.push((at += p.length));
  assert.deepEqual(findAll(paragraphs.join(''), ends, 'TWO'), [
    { paragraph: 0, start: 4, length: 3 }, { paragraph: 1, start: 0, length: 3 },
  ]);
  assert.deepEqual(findAll(paragraphs.join(''), ends, ''), []);
  assert.deepEqual(findAll(paragraphs.join(''), ends, 'one\ntwo'), []);
});

const qaw = process.env.QAW;
const samples = process.env.QAW_SAMPLES;
const sampleFiles = ['letter', 'report', 'long'].map((n) => path.join(samples ?? '', `${n}.qaw`));

test('documents open with the module and read as qaw reads them', { skip: !qaw && 'QAW is not set' },
  async () => {
    for (const file of sampleFiles) {
      const bytes = readFileSync(file);
      const doc = await open(bytes);
      const text = execFileSync(qaw, ['convert', file, '--to', 'text', '-o', '-'],
        { encoding: 'utf8' });
      assert.equal(doc.text(), text, file);
      assert.equal(doc.verdict.kind, 'document', file);
      assert.deepEqual(doc.verdict.warnings, []);
      // Pages cover every paragraph once, in order, and read back the document's text.
      for (const [lines, columns] of [[20, undefined], [60, undefined], [20, 40]]) {
        const pages = doc.pages(lines, columns);
        assert.equal(pages[0].first, 0);
        for (let n = 1; n < pages.length; n++) {
          assert.equal(pages[n].first, pages[n - 1].first + pages[n - 1].count);
        }
        const read = pages.flatMap((p) => doc.paragraphs(p.first, p.count)).map((p) => p.text());
        assert.equal(read.join(''), text, `${file}: ${lines} lines of ${columns}`);
      }
      assert.ok(doc.pages(20, 40).length > doc.pages(20).length, 'a narrower page, more pages');
      const hits = doc.find('the');
      assert.equal(hits.length, text.toLowerCase().split('the').length - 1 -
        (text.toLowerCase().match(/th\ne/g) ?? []).length);
    }
  });

test('files that are not documents, or are cut short, are refused with a reason',
  { skip: !samples && 'QAW_SAMPLES is not set' }, async () => {
    const letter = readFileSync(sampleFiles[0]);
    for (const [bytes, reason, kind] of [[new Uint8Array(0), 'not-document', 'not-a-document'],
      [Buffer.from('not a document '.repeat(20)), 'not-document', 'not-a-document'],
      [letter.subarray(0, 30), 'damaged', 'damaged']]) {
      await assert.rejects(open(bytes), (error) => error instanceof QawError &&
        error.reason === reason && error.verdict.kind === kind && error.verdict.reason !== '');
    }
    // A document opened before keeps its own places when another one is opened.
    const first = await open(letter);
    const second = await open(readFileSync(sampleFiles[2]));
    assert.equal(first.paragraphs(0, first.paragraphCount).map((p) => p.text()).join(''),
      first.text());
    assert.ok(second.paragraphCount > first.paragraphCount);
  });
