// The viewer around a document: shows one screen page at a time, each read again from its
// first paragraph's place, in a font size that fits the document's width to the window;
// turns pages, finds text, and opens files chosen, dropped or given.
import { ALIGNMENT, ATTRIBUTES, PAGE_BREAK, SPACE, TAB } from '../core/batch.js';
import { openDocument, QawDocument } from '../core/document.js';
import { clamp, columnsOf, lineStep, tabWidth, wrap } from '../core/layout.js';

// `root` holds the viewer's parts (the page's header controls, #message, #view, #sheet and
// #probe). Returns the viewer's interface.
export function createViewer(root) {
  const $ = (id) => root.querySelector(`#${id}`);
  const state = {
    document: null,
    starts: [],        // first paragraph of each page
    capacity: 0,       // screen lines of a page
    shown: -1,
    shownText: '',
    matches: [],
    match: -1,
  };

  function say(message, kind) {
    const box = $('message');
    box.textContent = message;
    box.className = message ? kind : '';
  }

  const classNames = [];
  for (let bits = 0; bits < 64; bits++) {
    classNames.push(ATTRIBUTES.filter((a) => bits & a.bit).map((a) => a.name));
  }

  // `offset`: where the line starts, in columns from the paragraph's left column.
  function appendLine(container, paragraph, from, to, offset, highlight) {
    const line = document.createElement('div');
    line.className = 'line';
    const units = paragraph.units;
    if (units[from] === PAGE_BREAK) {
      line.className = 'line page-break';
      line.title = 'page break';
      container.appendChild(line);
      return;
    }
    let end = to;
    while (end > from && (units[end - 1] === SPACE || units[end - 1] === TAB)) end -= 1;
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
      const unit = units[k];
      const names = classNames[paragraph.attributes[k]];
      const hit = highlight(k);
      const cellClass = hit ? [...names, hit].join(' ') : names.length ? names.join(' ') : null;
      if (cellClass !== runClass) {
        flush();
        runClass = cellClass;
      }
      if (unit === TAB) {
        const width = tabWidth(column);
        run += ' '.repeat(width);
        column += width;
      } else {
        run += String.fromCharCode(unit);
        column += 1;
      }
    }
    flush();
    if (line.childNodes.length === 0) line.appendChild(document.createTextNode(''));
    container.appendChild(line);
  }

  function render(paragraphs, firstParagraph) {
    const sheet = $('sheet');
    const page = state.document.page;
    sheet.textContent = '';
    sheet.style.width = `${page.width}ch`;
    const current = state.matches[state.match];
    paragraphs.forEach((paragraph, index) => {
      const number = firstParagraph + index;
      const columns = columnsOf(paragraph, page);
      const box = document.createElement('div');
      box.className = 'para';
      box.style.marginLeft = `${columns.left}ch`;
      box.style.width = `${columns.right - columns.left}ch`;
      box.style.textAlign = ALIGNMENT[paragraph.alignment] || 'left';
      box.style.setProperty('--step', String(lineStep(paragraph.spacing)));
      const hits = state.matches.filter((m) => m.paragraph === number);
      const highlight = (cell) => {
        for (const m of hits) {
          if (cell >= m.start && cell < m.start + m.length) return m === current ? 'hit now' : 'hit';
        }
        return null;
      };
      let lineNumber = 0;
      wrap(paragraph.units, paragraph.length, columns, (from, to) => {
        appendLine(box, paragraph, from, to, lineNumber === 0 ? columns.first - columns.left : 0,
          highlight);
        if (lineNumber === 0 && box.lastChild) {
          box.lastChild.style.marginLeft = `${columns.first - columns.left}ch`;
        }
        lineNumber += 1;
      });
      sheet.appendChild(box);
    });
  }

  function pageCount() {
    return state.document && state.document.paragraphCount > 0 ? state.starts.length : 0;
  }

  function showPage(n) {
    const doc = state.document;
    if (!doc || doc.paragraphCount === 0) {
      state.shown = -1;
      state.shownText = '';
      $('sheet').textContent = '';
      updateControls();
      return;
    }
    const page = clamp(n | 0, 0, state.starts.length - 1);
    const first = state.starts[page];
    const next = page + 1 < state.starts.length ? state.starts[page + 1] : doc.paragraphCount;
    let paragraphs;
    try {
      paragraphs = doc.paragraphs(first, next - first);
    } catch (error) {
      throw new Error(`page ${page + 1} could not be read again from its place`);
    }
    render(paragraphs, first);
    state.shown = page;
    state.shownText = paragraphs.map((p) => p.text()).join('');
    updateControls();
  }

  function measure() {
    const probe = $('probe');
    const area = $('view');
    const style = getComputedStyle($('sheet'));
    probe.style.fontSize = style.fontSize;
    const box = probe.getBoundingClientRect();
    return { chWidth: box.width / 10, lineHeight: box.height, width: area.clientWidth,
      height: area.clientHeight };
  }

  // Font size so that the document's width fits the window, and the lines a page holds.
  function fit() {
    if (!state.document) return;
    const style = root.documentElement?.style ?? root.style;
    style.setProperty('--font-size', '16px');
    const base = measure();
    const wanted = (base.width - 32) / (state.document.page.width * base.chWidth / 16);
    style.setProperty('--font-size', `${clamp(Math.floor(wanted), 8, 20)}px`);
    const sized = measure();
    state.capacity = Math.max(8, Math.floor((sized.height - 24) / sized.lineHeight));
    $('sheet').style.minHeight = `${state.capacity * sized.lineHeight}px`;
  }

  function paginate() {
    state.starts = state.document.pageStarts(state.capacity);
  }

  function relayout() {
    const doc = state.document;
    if (!doc || doc.paragraphCount === 0) return;
    const anchor = state.shown >= 0 ? state.starts[state.shown] : 0;
    const capacity = state.capacity;
    fit();
    if (capacity === state.capacity && state.shown >= 0) return;
    paginate();
    showPage(QawDocument.pageOf(state.starts, anchor));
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
    state.matches = state.document ? state.document.find(query) : [];
    state.match = -1;
    const needle = String(query ?? '');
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
    showPage(QawDocument.pageOf(state.starts, state.matches[state.match].paragraph));
    const now = $('sheet').querySelector('.hit.now');
    if (now) now.scrollIntoView({ block: 'nearest' });
    return { matches: count, page: state.shown + 1 };
  }

  function sentence(message) {
    return `${message.charAt(0).toUpperCase()}${message.slice(1)}.`;
  }

  async function open(bytes) {
    Object.assign(state, { document: null, starts: [], shown: -1, shownText: '', matches: [],
      match: -1 });
    $('sheet').textContent = '';
    let doc;
    try {
      doc = await openDocument(bytes);
    } catch (error) {
      updateControls();
      const text = sentence(error.message);
      say(text, 'error');
      throw new Error(text);
    }
    state.document = doc;
    fit();
    paginate();
    showPage(0);
    if (doc.damaged) {
      const read = doc.paragraphCount;
      const kept = read === 0 ? 'none of its paragraphs could be read' :
        read === 1 ? 'only its first paragraph could be read' :
        `only its first ${read} paragraphs could be read`;
      say(`The document is damaged: ${kept} (qaw salvage recovers what it still holds).`, 'error');
    } else if (doc.paragraphCount === 0) {
      say('The document holds no text.', 'note');
    } else {
      say('', '');
    }
    $('find-text').value = '';
    return { pages: pageCount(), damaged: doc.damaged };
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

  function listen() {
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
    const keys = root.documentElement ?? root;
    keys.addEventListener('keydown', (event) => {
      if (event.target instanceof HTMLInputElement) return;
      const moves = { PageDown: 1, ArrowRight: 1, PageUp: -1, ArrowLeft: -1 };
      if (event.key in moves) guarded(() => showPage(state.shown + moves[event.key]));
      else if (event.key === 'Home') guarded(() => showPage(0));
      else if (event.key === 'End') guarded(() => showPage(state.starts.length - 1));
    });
    const body = root.body ?? root;
    keys.addEventListener('dragover', (event) => {
      event.preventDefault();
      body.classList.add('dropping');
    });
    keys.addEventListener('dragleave', () => body.classList.remove('dropping'));
    keys.addEventListener('drop', (event) => {
      event.preventDefault();
      body.classList.remove('dropping');
      openFile(event.dataTransfer.files[0]);
    });
    let pending = 0;
    window.addEventListener('resize', () => {
      cancelAnimationFrame(pending);
      pending = requestAnimationFrame(() => guarded(relayout));
    });
    updateControls();
  }

  listen();
  return {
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
    bytesRead: () => (state.document ? state.document.bytesRead() : 0),
    page: () => state.shown + 1,
    document: () => state.document,
  };
}
