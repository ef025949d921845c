// The viewer: opens a document with the module, keeps a place at every paragraph start,
// lays the paragraphs out in the document's columns and shows one screen page at a time,
// each read again from its first paragraph's place.
'use strict';

(() => {
  const EVENT = /*@QAW_EVENTS@*/ {};
  const MODULE = /*@QAW_MODULE@*/ {};
  const GLYPHS = '@QAW_CP437@';
  const WASM = '@QAW_WASM@';

  const TAB = -1;
  const PAGE_BREAK = -2;
  const SPACE = 0x20;
  const TAB_STOP = 8;  // columns between tab stops, counted from the paragraph's left column
  const TWIPS_PER_COLUMN = MODULE.TWIPS_PER_COLUMN;
  const TWIPS_PER_LINE = MODULE.TWIPS_PER_LINE_STEP;
  const INDEX_BATCH = 1024;  // paragraphs read per call while indexing
  const ATTRIBUTE_CLASS = {
    [MODULE.ATTRIBUTE_BOLD]: 'b', [MODULE.ATTRIBUTE_UNDERLINE]: 'u',
    [MODULE.ATTRIBUTE_ITALIC]: 'i', [MODULE.ATTRIBUTE_SUPERSCRIPT]: 'sup',
    [MODULE.ATTRIBUTE_SUBSCRIPT]: 'sub', [MODULE.ATTRIBUTE_STRIKE]: 's',
  };
  const ATTRIBUTE_BIT = {
    [MODULE.ATTRIBUTE_BOLD]: 1, [MODULE.ATTRIBUTE_UNDERLINE]: 2, [MODULE.ATTRIBUTE_ITALIC]: 4,
    [MODULE.ATTRIBUTE_SUPERSCRIPT]: 8, [MODULE.ATTRIBUTE_SUBSCRIPT]: 16,
    [MODULE.ATTRIBUTE_STRIKE]: 32,
  };
  const ALIGNMENT = {
    [MODULE.ALIGN_LEFT]: 'left', [MODULE.ALIGN_RIGHT]: 'right', [MODULE.ALIGN_CENTER]: 'center',
  };

  const $ = (id) => document.getElementById(id);

  function decodeBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  const moduleReady = createQawModule({ wasmBinary: decodeBase64(WASM) });

  // ---- Paragraphs from the batch --------------------------------------------------------

  // The formatting state as the calls leave it; a paragraph takes the indents, alignment
  // and spacing in force at its end, where the module sends the indents that changed.
  class Formatting {
    constructor() {
      this.attributes = 0;
      this.alignment = 1;
      this.left = 0;
      this.right = 0;
      this.first = 0;
      this.spacing = TWIPS_PER_LINE;
    }
  }

  // The cells of one paragraph, in buffers used again for every paragraph: `each` below
  // copies what it keeps (copy()), so that reading a document allocates little.
  class Paragraph {
    constructor() {
      this.codes = new Int32Array(256);       // byte, TAB or PAGE_BREAK
      this.attributes = new Uint8Array(256);  // ATTRIBUTE_BIT flags of each cell
      this.units = new Uint16Array(257);      // each cell's character as text, and a newline
      this.length = 0;
      this.ended = false;  // closed by a paragraph end (not by the end of the document)
    }
    push(code, attributes) {
      if (this.length === this.codes.length) {
        const codes = new Int32Array(this.length * 2);
        codes.set(this.codes);
        this.codes = codes;
        const bits = new Uint8Array(this.length * 2);
        bits.set(this.attributes);
        this.attributes = bits;
        const units = new Uint16Array(this.length * 2 + 1);
        units.set(this.units);
        this.units = units;
      }
      this.codes[this.length] = code;
      this.units[this.length] = code >= 0 ? GLYPH_UNITS[code] : code === TAB ? 9 : 12;
      this.attributes[this.length] = attributes;
      this.length += 1;
    }
    copy() {
      const kept = Object.assign(new Paragraph(), this);
      kept.codes = this.codes.slice(0, this.length);
      kept.attributes = this.attributes.slice(0, this.length);
      kept.units = this.units.slice(0, this.length + 1);
      return kept;
    }
    // The paragraph's text: \t for a tab, \f for a page break, \n for its end.
    textUnits() {
      this.units[this.length] = 10;
      return this.units.subarray(0, this.ended ? this.length + 1 : this.length);
    }
    text() {
      return UTF16.decode(this.textUnits());
    }
  }
  const GLYPH_UNITS = Uint16Array.from(GLYPHS, (c) => c.charCodeAt(0));
  const UTF16 = new TextDecoder('utf-16le');

  // Turns the words of a batch into paragraphs; `each` gets every finished one.
  function readBatch(words, count, formatting, each) {
    const paragraph = new Paragraph();
    const finish = (ended) => {
      paragraph.ended = ended;
      paragraph.left = formatting.left;
      paragraph.right = formatting.right;
      paragraph.first = formatting.first;
      paragraph.alignment = formatting.alignment;
      paragraph.spacing = formatting.spacing;
      each(paragraph);
      paragraph.length = 0;
    };
    for (let i = 0; i < count; i++) {
      const word = words[i];
      const kind = word >>> 24;
      const operand = word & 0xffffff;
      switch (kind) {
        case EVENT.kCharacter:
          paragraph.push(operand, formatting.attributes);
          break;
        case EVENT.kTab:
        case EVENT.kPageBreak:
          paragraph.push(kind === EVENT.kTab ? TAB : PAGE_BREAK, formatting.attributes);
          break;
        case EVENT.kParagraphEnd:
          finish(true);
          break;
        case EVENT.kEnd:
          if (paragraph.length > 0) finish(false);
          break;
        case EVENT.kSpacing:
          formatting.spacing = operand;
          break;
        case EVENT.kAttribute: {
          const bit = ATTRIBUTE_BIT[operand & 0xff] || 0;
          formatting.attributes = operand & 0x100 ? formatting.attributes | bit
            : formatting.attributes & ~bit;
          break;
        }
        case EVENT.kAlignment:
          formatting.alignment = operand;
          break;
        case EVENT.kIndents:
          formatting.left = words[i + 1] | 0;
          formatting.right = words[i + 2] | 0;
          formatting.first = words[i + 3] | 0;
          i += 3;
          break;
        default:
          break;
      }
    }
  }

  // ---- Lines ------------------------------------------------------------------------------

  function clamp(value, low, high) {
    return Math.min(Math.max(value, low), high);
  }

  // The paragraph's columns on the page: where its first and other lines start, and the
  // right edge, all from the page's left edge.
  function columnsOf(paragraph, page) {
    const limit = page.width - page.right;
    const right = clamp(limit - Math.trunc(paragraph.right / TWIPS_PER_COLUMN), 1, page.width);
    const left = clamp(Math.trunc(paragraph.left / TWIPS_PER_COLUMN), 0, right - 1);
    const first = clamp(Math.trunc(paragraph.first / TWIPS_PER_COLUMN), 0, right - 1);
    return { left, first, right };
  }

  // Breaks the paragraph into lines as a screen would: after the last space or tab that
  // fits, or inside a word longer than the line; a page break stands on a line of its own.
  // Returns [from, to) ranges of cells.
  function wrap(paragraph, columns) {
    const codes = paragraph.codes;
    const n = paragraph.length;
    const lines = [];
    let i = 0;
    let start = columns.first;
    while (i < n) {
      if (codes[i] === PAGE_BREAK) {
        lines.push([i, i + 1]);
        i += 1;
        start = columns.left;
        continue;
      }
      let column = start;
      let j = i;
      let breakAt = -1;
      for (; j < n; j++) {
        const code = codes[j];
        if (code === PAGE_BREAK) break;
        const blank = code === TAB || code === SPACE;
        const width = code === TAB ? tabWidth(column - columns.left) : 1;
        if (!blank && column + width > columns.right && j > i) break;
        if (blank) breakAt = j + 1;
        column += width;
      }
      if (j >= n || codes[j] === PAGE_BREAK) {
        lines.push([i, j]);
      } else {
        const end = breakAt > i ? breakAt : j;
        lines.push([i, end]);
        j = end;
      }
      i = j;
      start = columns.left;
    }
    if (lines.length === 0) lines.push([0, 0]);
    return lines;
  }

  function tabWidth(column) {
    return TAB_STOP - (((column % TAB_STOP) + TAB_STOP) % TAB_STOP);
  }

  function lineStep(paragraph) {
    return clamp(Math.round(paragraph.spacing / TWIPS_PER_LINE), 1, 9);
  }

  function screenLines(paragraph, page) {
    return wrap(paragraph, columnsOf(paragraph, page)).length * lineStep(paragraph);
  }

  // ---- The document -------------------------------------------------------------------------

  class ViewerError extends Error {}

  const state = {
    module: null,
    page: null,        // columns of the document's page
    lines: [],         // screen lines of each paragraph
    breakBefore: [],   // the paragraph starts with a page break
    breakAfter: [],    // a page break inside the paragraph ends the page after it
    units: new Uint16Array(1 << 16),  // the text of every paragraph, one after another
    unitCount: 0,
    unitEnds: [],      // where the text of each paragraph ends in units
    damaged: false,
    starts: [],        // first paragraph of each page
    capacity: 0,       // screen lines of a page
    shown: -1,
    shownText: '',
    matches: [],
    match: -1,
  };

  function batchWords(module) {
    const size = module._qaw_view_batch_size();
    const at = module._qaw_view_batch() >>> 2;
    return [module.HEAPU32.subarray(at, at + size), size];
  }

  function keepText(units) {
    if (state.unitCount + units.length > state.units.length) {
      const grown = new Uint16Array(Math.max(state.units.length * 2, state.unitCount + units.length));
      grown.set(state.units.subarray(0, state.unitCount));
      state.units = grown;
    }
    state.units.set(units, state.unitCount);
    state.unitCount += units.length;
    state.unitEnds.push(state.unitCount);
  }

  // A document whose index makes the module read its text again and again (records that
  // overlap) could keep the page busy for hours: a sound one has fewer paragraphs than half
  // its bytes (a paragraph end takes two) and is read about once.
  function overread(module, fileSize) {
    return state.lines.length > fileSize / 2 + 1 ||
      module._qaw_view_bytes_read() > 16 * fileSize + (1 << 20);
  }

  function indexDocument(module, fileSize) {
    const formatting = new Formatting();
    const page = state.page;
    for (;;) {
      const status = module._qaw_view_index(INDEX_BATCH);
      const [words, size] = batchWords(module);
      readBatch(words, size, formatting, (paragraph) => {
        const codes = paragraph.codes.subarray(0, paragraph.length);
        state.lines.push(screenLines(paragraph, page));
        state.breakBefore.push(codes[0] === PAGE_BREAK);
        state.breakAfter.push(codes.indexOf(PAGE_BREAK, 1) > 0);
        keepText(paragraph.textUnits());
      });
      if (status === 1) return;
      if (status < 0 || overread(module, fileSize)) {
        state.damaged = true;
        return;
      }
    }
  }

  // Pages from the paragraphs' line counts: a page holds at least one paragraph, and
  // takes the next while it fits and no page break comes between them.
  function paginate() {
    const starts = [];
    const count = state.lines.length;
    let i = 0;
    while (i < count) {
      starts.push(i);
      let used = state.lines[i];
      i += 1;
      while (i < count && !state.breakBefore[i] && !state.breakAfter[i - 1] &&
             used + state.lines[i] <= state.capacity) {
        used += state.lines[i];
        i += 1;
      }
    }
    if (starts.length === 0) starts.push(0);
    state.starts = starts;
  }

  function pageOfParagraph(paragraph) {
    const starts = state.starts;
    let low = 0;
    let high = starts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (starts[middle] <= paragraph) low = middle;
      else high = middle - 1;
    }
    return low;
  }

  // ---- Showing a page -----------------------------------------------------------------------

  function say(message, kind) {
    const box = $('message');
    box.textContent = message;
    box.className = message ? kind : '';
  }

  // `offset`: where the line starts, in columns from the paragraph's left column.
  function appendLine(container, paragraph, from, to, offset, highlight) {
    const line = document.createElement('div');
    line.className = 'line';
    if (paragraph.codes[from] === PAGE_BREAK) {
      line.className = 'line page-break';
      line.title = 'page break';
      container.appendChild(line);
      return;
    }
    let end = to;
    while (end > from && (paragraph.codes[end - 1] === SPACE || paragraph.codes[end - 1] === TAB)) {
      end -= 1;
    }
    let run = '';
    let runClass = null;
    const flush = () => {
      if (run === '') return;
      if (runClass) {
        const span = document.createElement('span');
        span.className = runClass;
        span.textContent = run;
        line.appendChild(span);
      } else {
        line.appendChild(document.createTextNode(run));
      }
      run = '';
    };
    let column = offset;
    for (let k = from; k < end; k++) {
      const code = paragraph.codes[k];
      const bits = paragraph.attributes[k];
      let names = [];
      for (const [number, bit] of Object.entries(ATTRIBUTE_BIT)) {
        if (bits & bit) names.push(ATTRIBUTE_CLASS[number]);
      }
      const hit = highlight(k);
      if (hit) names.push(hit);
      const cellClass = names.length ? names.join(' ') : null;
      if (cellClass !== runClass) {
        flush();
        runClass = cellClass;
      }
      if (code === TAB) {
        const width = tabWidth(column);
        run += ' '.repeat(width);
        column += width;
      } else {
        run += GLYPHS[code];
        column += 1;
      }
    }
    flush();
    if (line.childNodes.length === 0) line.appendChild(document.createTextNode(''));
    container.appendChild(line);
  }

  function render(paragraphs, firstParagraph) {
    const sheet = $('sheet');
    sheet.textContent = '';
    sheet.style.width = `${state.page.width}ch`;
    const current = state.matches[state.match];
    paragraphs.forEach((paragraph, index) => {
      const number = firstParagraph + index;
      const columns = columnsOf(paragraph, state.page);
      const box = document.createElement('div');
      box.className = 'para';
      box.style.marginLeft = `${columns.left}ch`;
      box.style.width = `${columns.right - columns.left}ch`;
      box.style.textAlign = ALIGNMENT[paragraph.alignment] || 'left';
      box.style.setProperty('--step', String(lineStep(paragraph)));
      const hits = state.matches.filter((m) => m.paragraph === number);
      const highlight = (cell) => {
        for (const m of hits) {
          if (cell >= m.start && cell < m.start + m.length) return m === current ? 'hit now' : 'hit';
        }
        return null;
      };
      const lines = wrap(paragraph, columns);
      lines.forEach(([from, to], lineNumber) => {
        appendLine(box, paragraph, from, to, lineNumber === 0 ? columns.first - columns.left : 0,
          highlight);
        if (lineNumber === 0 && box.lastChild) {
          box.lastChild.style.marginLeft = `${columns.first - columns.left}ch`;
        }
      });
      sheet.appendChild(box);
    });
  }

  function showPage(n) {
    const module = state.module;
    if (!module || state.lines.length === 0) {
      state.shown = -1;
      state.shownText = '';
      $('sheet').textContent = '';
      updateControls();
      return;
    }
    const page = clamp(n | 0, 0, state.starts.length - 1);
    const first = state.starts[page];
    const next = page + 1 < state.starts.length ? state.starts[page + 1] : state.lines.length;
    module._qaw_view_read(first, next - first);
    // A read that fails after the page's last paragraph (the record after it cannot be
    // positioned) still showed the whole page.
    const paragraphs = [];
    const [words, size] = batchWords(module);
    readBatch(words, size, new Formatting(), (paragraph) => paragraphs.push(paragraph.copy()));
    if (paragraphs.length < next - first) {
      throw new ViewerError(`page ${page + 1} could not be read again from its place`);
    }
    paragraphs.length = next - first;
    render(paragraphs, first);
    state.shown = page;
    state.shownText = paragraphs.map((p) => p.text()).join('');
    updateControls();
  }

  // ---- Size of the screen page ------------------------------------------------------------

  function measure() {
    const probe = $('probe');
    const sheet = $('sheet');
    const area = $('view');
    const style = getComputedStyle(sheet);
    probe.style.fontSize = style.fontSize;
    const chWidth = probe.getBoundingClientRect().width / 10;
    const lineHeight = probe.getBoundingClientRect().height;
    return { chWidth, lineHeight, width: area.clientWidth, height: area.clientHeight };
  }

  // Font size so that the document's width fits the window, and the lines a page holds.
  function fit() {
    if (!state.page) return;
    const root = document.documentElement;
    root.style.setProperty('--font-size', '16px');
    const base = measure();
    const wanted = (base.width - 32) / (state.page.width * base.chWidth / 16);
    root.style.setProperty('--font-size', `${clamp(Math.floor(wanted), 8, 20)}px`);
    const sized = measure();
    state.capacity = Math.max(8, Math.floor((sized.height - 24) / sized.lineHeight));
    $('sheet').style.minHeight = `${state.capacity * sized.lineHeight}px`;
  }

  function relayout() {
    if (!state.module || state.lines.length === 0) return;
    const anchor = state.shown >= 0 ? state.starts[state.shown] : 0;
    const capacity = state.capacity;
    fit();
    if (capacity === state.capacity && state.shown >= 0) return;
    paginate();
    showPage(pageOfParagraph(anchor));
  }

  // ---- Controls ---------------------------------------------------------------------------

  function pageCount() {
    return state.lines.length > 0 ? state.starts.length : 0;
  }

  function updateControls() {
    const count = pageCount();
    $('page-number').value = state.shown >= 0 ? String(state.shown + 1) : '';
    $('page-number').max = String(count);
    $('page-count').textContent = String(count);
    const none = state.shown < 0;
    $('first').disabled = none || state.shown === 0;
    $('previous').disabled = none || state.shown === 0;
    $('next').disabled = none || state.shown === count - 1;
    $('last').disabled = none || state.shown === count - 1;
    $('find-count').textContent = state.matches.length
      ? `${state.match + 1} / ${state.matches.length}` : '';
  }

  function guarded(action) {
    try {
      return action();
    } catch (error) {
      say(error.message, 'error');
      return undefined;
    }
  }

  function find(query) {
    state.matches = [];
    state.match = -1;
    const needle = String(query ?? '').toLowerCase();
    if (needle !== '') {
      const all = UTF16.decode(state.units.subarray(0, state.unitCount)).toLowerCase();
      let paragraph = 0;
      for (let at = all.indexOf(needle); at >= 0; at = all.indexOf(needle, at + needle.length)) {
        while (state.unitEnds[paragraph] <= at) paragraph += 1;
        const start = paragraph > 0 ? state.unitEnds[paragraph - 1] : 0;
        if (at + needle.length > state.unitEnds[paragraph]) continue;  // across paragraphs
        state.matches.push({ paragraph, start: at - start, length: needle.length });
      }
    }
    if (state.matches.length === 0) {
      if (state.shown >= 0) showPage(state.shown);
      say(needle === '' ? '' : `"${query}" is not in the document`, 'note');
      return { matches: 0, page: state.shown + 1 };
    }
    const from = state.shown >= 0 ? state.starts[state.shown] : 0;
    const next = state.matches.findIndex((m) => m.paragraph >= from);
    return goToMatch(next >= 0 ? next : 0);
  }

  function goToMatch(index) {
    const count = state.matches.length;
    if (count === 0) return { matches: 0, page: state.shown + 1 };
    state.match = ((index % count) + count) % count;
    say('', '');
    showPage(pageOfParagraph(state.matches[state.match].paragraph));
    const now = document.querySelector('#sheet .hit.now');
    if (now) now.scrollIntoView({ block: 'nearest' });
    return { matches: count, page: state.shown + 1 };
  }

  async function open(bytes) {
    const module = await moduleReady;
    const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    Object.assign(state, {
      module: null, page: null, lines: [], breakBefore: [], breakAfter: [], unitCount: 0,
      unitEnds: [],
      damaged: false, starts: [], shown: -1, shownText: '', matches: [], match: -1,
    });
    $('sheet').textContent = '';
    const at = module._qaw_view_reserve(data.length);
    if (data.length > 0 && at === 0) throw fail('there is not enough memory for this file');
    module.HEAPU8.set(data, at);
    const opened = module._qaw_view_open();
    if (opened === -2) throw fail('there is not enough memory for this document');
    if (opened === -3) {
      throw fail('this file begins as a Q&A Write document but cannot be opened: it is damaged ' +
        'or cut short (qaw salvage recovers what it still holds)');
    }
    if (opened !== 0) throw fail('this file is not a Q&A Write document');
    state.module = module;
    state.page = {
      width: module._qaw_view_columns(0),
      left: module._qaw_view_columns(1),
      right: module._qaw_view_columns(2),
    };
    indexDocument(module, data.length);
    fit();
    paginate();
    showPage(0);
    if (state.damaged) {
      const read = state.lines.length;
      const kept = read === 0 ? 'none of its paragraphs could be read' :
        read === 1 ? 'only its first paragraph could be read' :
        `only its first ${read} paragraphs could be read`;
      say(`The document is damaged: ${kept} (qaw salvage recovers what it still holds).`, 'error');
    } else if (state.lines.length === 0) {
      say('The document holds no text.', 'note');
    } else {
      say('', '');
    }
    $('find-text').value = '';
    return { pages: pageCount(), damaged: state.damaged };
  }

  function fail(message) {
    updateControls();
    const text = message.charAt(0).toUpperCase() + message.slice(1) + '.';
    say(text, 'error');
    return new ViewerError(text);
  }

  async function openFile(file) {
    if (!file) return;
    $('file-name').textContent = file.name;
    try {
      await open(new Uint8Array(await file.arrayBuffer()));
    } catch (error) {
      say(error.message, 'error');
    }
  }

  window.qawViewer = {
    open,
    show: (n) => guarded(() => {
      showPage((n | 0) - 1);
      return state.shown + 1;
    }),
    text: () => state.shownText,
    find: (query) => guarded(() => find(query)),
    findNext: () => guarded(() => goToMatch(state.match + 1)),
    findPrevious: () => guarded(() => goToMatch(state.match - 1)),
    pages: pageCount,
    // Bytes the module has read from the document since it was opened.
    bytesRead: () => (state.module ? state.module._qaw_view_bytes_read() : 0),
    page: () => state.shown + 1,
  };

  window.addEventListener('DOMContentLoaded', () => {
    $('file').addEventListener('change', (event) => openFile(event.target.files[0]));
    $('first').addEventListener('click', () => guarded(() => showPage(0)));
    $('previous').addEventListener('click', () => guarded(() => showPage(state.shown - 1)));
    $('next').addEventListener('click', () => guarded(() => showPage(state.shown + 1)));
    $('last').addEventListener('click', () => guarded(() => showPage(state.starts.length - 1)));
    $('page-number').addEventListener('change', (event) =>
      guarded(() => showPage(Number(event.target.value) - 1)));
    $('find-form').addEventListener('submit', (event) => {
      event.preventDefault();
      guarded(() => find($('find-text').value));
    });
    $('find-next').addEventListener('click', () => guarded(() => goToMatch(state.match + 1)));
    $('find-previous').addEventListener('click', () => guarded(() => goToMatch(state.match - 1)));
    document.addEventListener('keydown', (event) => {
      if (event.target instanceof HTMLInputElement) return;
      const moves = { PageDown: 1, ArrowRight: 1, PageUp: -1, ArrowLeft: -1 };
      if (event.key in moves) guarded(() => showPage(state.shown + moves[event.key]));
      else if (event.key === 'Home') guarded(() => showPage(0));
      else if (event.key === 'End') guarded(() => showPage(state.starts.length - 1));
    });
    document.addEventListener('dragover', (event) => {
      event.preventDefault();
      document.body.classList.add('dropping');
    });
    document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
    document.addEventListener('drop', (event) => {
      event.preventDefault();
      document.body.classList.remove('dropping');
      openFile(event.dataTransfer.files[0]);
    });
    let pending = 0;
    window.addEventListener('resize', () => {
      cancelAnimationFrame(pending);
      pending = requestAnimationFrame(() => guarded(relayout));
    });
    updateControls();
  });
})();
