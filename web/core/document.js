// One document opened with the module: a kept place at every paragraph start, each
// paragraph's text and format, and any of its paragraphs read again from its place.
import { COLUMN, JUDGED, NOT_A_DOCUMENT, OPEN, READ } from './numbers.js';
import { Formatting, NEWLINE, PAGE_BREAK, readBatch, UTF16 } from './batch.js';
import { screenLines } from './layout.js';
import { BREAK_AFTER, BREAK_BEFORE, pageOf, paginate } from './pagination.js';
import { findAll } from './search.js';
import { instantiate } from './module.js';

const INDEX_BATCH = 1024;  // paragraphs read per call while indexing

// Why a file could not be opened, or a download made: `reason` is one of 'not-document',
// 'damaged', 'memory', 'download'; `verdict` the one verdict on the file (below), when it
// was judged.
export class QawError extends Error {
  constructor(reason, message, verdict = null) {
    super(message);
    this.name = 'QawError';
    this.reason = reason;
    this.verdict = verdict;
  }
}

// The one verdict on a file, as qaw check gives it: kind 'document', 'damaged' or
// 'not-a-document', the reason (for a person, naming the record and offset when it can),
// the record and offset it names (or null), the bytes of text the module reads, and the
// warnings of a document (what the module leaves out that a sound one may also hold).
function judge(module, end) {
  const at = module._qaw_view_judge(end);
  const size = module._qaw_view_judged_size();
  const [kind, reason, record, offset, textBytes, ...warnings] =
    new TextDecoder().decode(module.HEAPU8.subarray(at, at + size)).split('\n');
  warnings.pop();  // after the last newline
  const number = (text) => (text === '' ? null : Number(text));
  return { kind, reason, record: number(record), offset: number(offset),
    textBytes: Number(textBytes), warnings };
}

// What qaw writes of the document whose bytes are at `at` in the module: a DOWNLOAD (text,
// HTML, salvage's image of a damaged document, or that image's text), titled by the file's
// `name` as qaw titles it. Bytes, or a QawError with the reason when it cannot be made.
export function writeDownload(module, at, size, which, name) {
  const title = new TextEncoder().encode(name);
  module.HEAPU8.set(title, module._qaw_view_name(title.length));
  const written = module._qaw_view_convert(at, size, which);
  const from = module._qaw_view_download();
  const bytes = module.HEAPU8.slice(from, from + module._qaw_view_download_size());
  if (!written) throw new QawError('download', new TextDecoder().decode(bytes));
  return bytes;
}

function batchWords(module) {
  const size = module._qaw_view_batch_size();
  const at = module._qaw_view_batch() >>> 2;
  return [module.HEAPU32.subarray(at, at + size), size];
}

// A growing typed array: one number for each paragraph.
class Column {
  constructor(Type) {
    this.values = new Type(1024);
    this.length = 0;
  }
  push(value) {
    if (this.length === this.values.length) {
      const grown = new this.values.constructor(this.length * 2);
      grown.set(this.values);
      this.values = grown;
    }
    this.values[this.length++] = value;
  }
  view() {
    return this.values.subarray(0, this.length);
  }
}

export class QawDocument {
  constructor(module, size) {
    this.module = module;
    this.size = size;
    // The page of the document's layout, in columns.
    this.page = {
      width: module._qaw_view_columns(COLUMN.kPageWidth),
      left: module._qaw_view_columns(COLUMN.kLeftMargin),
      right: module._qaw_view_columns(COLUMN.kRightMargin),
    };
    this.units = new Uint16Array(1 << 16);  // the text of every paragraph, one after another
    this.unitCount = 0;
    this.ends = new Column(Uint32Array);    // where each paragraph's text ends in units
    this.lines = new Column(Uint32Array);   // screen lines of each paragraph on the page
    this.breaks = new Column(Uint8Array);   // BREAK_ bits of each paragraph
    // Each paragraph's indents (twips), alignment and line spacing.
    this.lefts = new Column(Int32Array);
    this.rights = new Column(Int32Array);
    this.firsts = new Column(Int32Array);
    this.alignments = new Column(Uint8Array);
    this.spacings = new Column(Int32Array);
    this.damaged = false;
    this.indexed = false;  // every paragraph that can be read has been
    this.judged = null;
    this.formatting = new Formatting();
    this.layouts = new Map();
  }

  get paragraphCount() {
    return this.ends.length;
  }

  // Reads on for about `paragraphs` paragraphs more, keeping a place at each paragraph
  // start; true once the whole document is read (or as much of it as can be).
  indexStep(paragraphs = INDEX_BATCH) {
    if (this.indexed) return true;
    const status = this.module._qaw_view_index(paragraphs);
    const [words, size] = batchWords(this.module);
    readBatch(words, size, this.formatting, (paragraph) => this.keep(paragraph));
    if (status === READ.kFailed || (status !== READ.kEnded && this.overread())) {
      this.damaged = true;
    }
    this.indexed = status !== READ.kStopped || this.damaged;
    return this.indexed;
  }

  // Reads the whole document once.
  index() {
    while (!this.indexStep());
  }

  keep(paragraph) {
    const units = paragraph.textUnits();
    if (this.unitCount + units.length > this.units.length) {
      const grown = new Uint16Array(Math.max(this.units.length * 2, this.unitCount + units.length));
      grown.set(this.units.subarray(0, this.unitCount));
      this.units = grown;
    }
    this.units.set(units, this.unitCount);
    this.unitCount += units.length;
    this.ends.push(this.unitCount);
    this.lefts.push(paragraph.left);
    this.rights.push(paragraph.right);
    this.firsts.push(paragraph.first);
    this.alignments.push(paragraph.alignment);
    this.spacings.push(paragraph.spacing);
    this.lines.push(screenLines(paragraph.units, paragraph.length, paragraph, this.page));
    const cells = paragraph.units.subarray(0, paragraph.length);
    this.breaks.push((cells[0] === PAGE_BREAK ? BREAK_BEFORE : 0) |
      (cells.indexOf(PAGE_BREAK, 1) > 0 ? BREAK_AFTER : 0));
  }

  // A document whose index makes the module read its text again and again (records that
  // overlap) could keep the page busy for hours: a sound one has fewer paragraphs than half
  // its bytes (a paragraph end takes two) and is read about once.
  overread() {
    return this.paragraphCount > this.size / 2 + 1 ||
      this.module._qaw_view_bytes_read() > 16 * this.size + (1 << 20);
  }

  // Bytes the module has read from the document since it was opened.
  bytesRead() {
    return this.module._qaw_view_bytes_read();
  }

  // The document's text as qaw's text output gives it: \t, \f, \n for a paragraph's end.
  text() {
    return UTF16.decode(this.units.subarray(0, this.unitCount));
  }

  // Paragraphs [first, first + count), read again from the first one's kept place, with
  // each cell's attributes.
  paragraphs(first = 0, count = this.paragraphCount - first) {
    if (count <= 0 || first < 0 || first >= this.paragraphCount) return [];
    const wanted = Math.min(count, this.paragraphCount - first);
    this.module._qaw_view_read(first, wanted);
    const read = [];
    const [words, size] = batchWords(this.module);
    readBatch(words, size, new Formatting(), (paragraph) => read.push(paragraph.copy()));
    // A read that fails after the last paragraph wanted (the record after it cannot be
    // positioned) still read them all.
    if (read.length < wanted) {
      throw new QawError('damaged', `paragraph ${first + read.length + 1} could not be read ` +
        'again from its place');
    }
    read.length = wanted;
    return read;
  }

  // Pages of `linesPerPage` screen lines, laid out on a page `columns` wide (the
  // document's own page width when not given): the first paragraph of each.
  pageStarts(linesPerPage, columns = this.page.width) {
    const lines = columns === this.page.width ? this.lines.view() : this.linesAt(columns);
    return paginate(this.paragraphCount, lines, this.breaks.view(), linesPerPage);
  }

  // The same as { first, count } of paragraphs for each page; none for a document without
  // text.
  pages(linesPerPage, columns = this.page.width) {
    if (this.paragraphCount === 0) return [];
    const starts = this.pageStarts(linesPerPage, columns);
    return starts.map((first, n) => ({
      first, count: (n + 1 < starts.length ? starts[n + 1] : this.paragraphCount) - first,
    }));
  }

  // The page that holds paragraph `paragraph`, among pages that start at `starts`.
  static pageOf(starts, paragraph) {
    return pageOf(starts, paragraph);
  }

  // Paragraph i's indents, alignment and spacing, as its Paragraph holds them.
  format(i) {
    return { left: this.lefts.values[i], right: this.rights.values[i],
      first: this.firsts.values[i], alignment: this.alignments.values[i],
      spacing: this.spacings.values[i] };
  }

  // Screen lines of each paragraph on a page `columns` wide, its margins kept.
  linesAt(columns) {
    let lines = this.layouts.get(columns);
    if (lines?.length === this.paragraphCount) return lines;
    const page = { ...this.page, width: columns };
    lines = new Uint32Array(this.paragraphCount);
    for (let i = 0; i < lines.length; i++) {
      const from = i > 0 ? this.ends.values[i - 1] : 0;
      let to = this.ends.values[i];
      if (this.units[to - 1] === NEWLINE) to -= 1;
      lines[i] = screenLines(this.units.subarray(from, to), to - from, this.format(i), page);
    }
    this.layouts.set(columns, lines);
    return lines;
  }

  // The text from cell `from.cell` of paragraph `from.paragraph` up to (not including) cell
  // `to.cell` of paragraph `to.paragraph`, as text() gives it; a cell past a paragraph's
  // last stands for its end.
  textBetween(from, to) {
    const at = ({ paragraph, cell }) => {
      if (paragraph >= this.paragraphCount) return this.unitCount;
      const start = paragraph > 0 ? this.ends.values[paragraph - 1] : 0;
      return Math.min(start + Math.max(cell, 0), this.ends.values[paragraph]);
    };
    const [a, b] = [at(from), at(to)].sort((x, y) => x - y);
    return UTF16.decode(this.units.subarray(a, b));
  }

  // Every match of `query` (case aside) inside a paragraph: { paragraph, start, length }.
  find(query) {
    return findAll(this.text(), this.ends.view(), query);
  }

  // The one verdict on the file (see judge), once it is read through.
  get verdict() {
    this.index();
    this.judged ??= judge(this.module, this.damaged ? JUDGED.kJudgedFailed : JUDGED.kJudgedEnded);
    return this.judged;
  }
}

// Opens a document from its bytes and reads it through (unless `index` is false: then
// indexStep() reads it); throws a QawError for a file that is not one, or cannot be opened.
export async function openDocument(bytes, { index = true } = {}) {
  const module = await instantiate();
  const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const at = module._qaw_view_reserve(data.length);
  if (data.length > 0 && at === 0) {
    throw new QawError('memory', 'there is not enough memory for this file');
  }
  module.HEAPU8.set(data, at);
  // The downloads read the bytes where the viewer keeps them, with a module of their own.
  const download = (which, name = '') => writeDownload(module, at, data.length, which, name);
  const opened = module._qaw_view_open();
  if (opened === OPEN.kNoMemory) {
    throw new QawError('memory', 'there is not enough memory for this document');
  }
  if (opened === OPEN.kRefused) {
    throw Object.assign(new QawError('damaged', 'this file begins as a Q&A Write document but ' +
      'cannot be opened: it is damaged or cut short (qaw salvage recovers what it still holds)',
    judge(module, JUDGED.kJudgedRefused)), { download });
  }
  if (opened !== OPEN.kOpened) {
    throw new QawError('not-document', `this file is ${NOT_A_DOCUMENT}`,
      judge(module, JUDGED.kJudgedRefused));
  }
  const doc = new QawDocument(module, data.length);
  doc.download = download;
  if (index) doc.index();
  return doc;
}
