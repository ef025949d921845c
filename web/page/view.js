// The viewer around a document: shows one screen page at a time, each read again from its
// first paragraph's place, in a font size that fits the document's width to the window;
// turns pages, finds text, and opens files chosen, dropped or given.
import { openDocument, QawDocument } from '../core/document.js';
import { clamp, TEXT } from '../core/layout.js';
import { cellAt } from './copy.js';
import { clearPrint, layOutPrint, PRINT_LINES } from './print.js';
import { clearPaint, paintHolds } from './painter.js';
import { drawPage } from './sheet.js';
import { createDownloads } from './downloads.js';
import { readInTurns, readUntilLaidOut } from './reading.js';
import { refusalMessage, verdictMessage } from './messages.js';

// `root` (a document, an element or a shadow root) holds the viewer's parts, as viewer.html
// lays them out; `events` is where it listens for keys and dropped files (the viewer's own
// box when not given); `drawing` 'elements' draws every page's runs as elements, never on a
// canvas. Returns the viewer's interface.
export function createViewer(root, { events, drawing } = {}) {
  const $ = (id) => root.querySelector(`#${id}`);
  const box = root.querySelector('.qaw-viewer');
  const target = events ?? box;
  box.style.setProperty('--line', String(TEXT.line));
  box.style.setProperty('--script-size', String(TEXT.scriptSize));
  box.style.setProperty('--superscript', `${TEXT.superscript}em`);
  box.style.setProperty('--subscript', `${TEXT.subscript}em`);
  const state = {
    document: null,
    starts: [],        // first paragraph of each page
    capacity: 0,       // screen lines of a page
    shown: -1,
    shownText: '',
    // A page was drawn since the last frame the reading waited for.
    drawn: false,
    paragraphs: [],    // those of the page shown
    matches: [],
    match: -1,
    current: null,     // the box that shows the current match
    // The page shown is drawn as elements, not painted, as a selection began on it.
    asElements: false,
  };

  const downloads = createDownloads($);

  function say(message, kind) {
    const box = $('message');
    box.textContent = message;
    box.className = message ? kind : '';
  }

  // The page shown may be painted; printed pages never are. Returns the current match's box.
  function render(sheet, paragraphs, first, canvas = null) {
    return drawPage(sheet, paragraphs, first, state.document.page, state.matches,
      state.matches[state.match], canvas);
  }
  // No page shown: the sheet empty and the canvas let go of.
  function clearSheet() {
    $('sheet').textContent = '';
    clearPaint($('paint'));
  }
  const screenCanvas = () => (drawing === 'elements' || state.asElements ? null : $('paint'));

  function showLast() {
    if (!state.document) return;
    state.document.index();
    paginate();
    showPage(state.starts.length - 1);
  }

  function pageCount() {
    return state.document && state.document.paragraphCount > 0 ? state.starts.length : 0;
  }

  function showPage(n) {
    const doc = state.document;
    if (doc) readUntilLaidOut(state, n | 0, paginate);
    if (!doc || doc.paragraphCount === 0) {
      state.shown = -1;
      state.shownText = '';
      clearSheet();
      updateControls();
      return;
    }
    const page = clamp(n | 0, 0, state.starts.length - 1);
    if (page !== state.shown) state.asElements = false;
    const first = state.starts[page];
    const next = page + 1 < state.starts.length ? state.starts[page + 1] : doc.paragraphCount;
    let paragraphs;
    try {
      paragraphs = doc.paragraphs(first, next - first);
    } catch (error) {
      throw new Error(`page ${page + 1} could not be read again from its place`);
    }
    state.current = render($('sheet'), paragraphs, first, screenCanvas());
    if (!$('sheet').classList.contains('painted')) clearPaint($('paint'));
    state.shown = page;
    state.paragraphs = paragraphs;
    state.shownText = null;
    state.drawn = true;
    updateControls();
  }

  // The monospaced font's column width and line height for a font size of 1px, measured
  // once (sizes scale them), and the room the view has.
  let font = null;
  function measure() {
    if (!font) {
      const probe = $('probe');
      probe.style.fontSize = '100px';
      const box = probe.getBoundingClientRect();
      probe.style.fontSize = '';
      // Nothing to measure while the viewer is not shown: measured again when it is.
      if (box.width > 0) font = { chWidth: box.width / 10 / 100, lineHeight: box.height / 100 };
    }
    const area = $('view');
    return { chWidth: 0.6, lineHeight: 1.25, ...font, width: area.clientWidth,
      height: area.clientHeight };
  }

  // Font size so that the document's width fits the window, and the lines a page holds.
  function fit() {
    if (!state.document) return;
    const room = measure();
    const size = clamp(Math.floor((room.width - 32) / (state.document.page.width * room.chWidth)),
      8, 20);
    const lineHeight = size * room.lineHeight;
    box.style.setProperty('--font-size', `${size}px`);
    state.capacity = Math.max(8, Math.floor((room.height - 24) / lineHeight));
    $('sheet').style.minHeight = `${state.capacity * lineHeight}px`;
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
    if (capacity === state.capacity && state.shown >= 0) {
      // The same page in another size, or moved: a painted page is drawn again.
      if ($('sheet').classList.contains('painted') && !paintHolds($('paint'), $('sheet'))) {
        showPage(state.shown);
      }
      return;
    }
    paginate();
    showPage(QawDocument.pageOf(state.starts, anchor));
  }

  // Sets only what changed, so that a turn restyles none of the rest.
  function updateControls() {
    const count = pageCount();
    const set = (id, key, value) => {
      if ($(id)[key] !== value) $(id)[key] = value;
    };
    set('page-number', 'value', state.shown >= 0 ? String(state.shown + 1) : '');
    set('page-number', 'max', String(count));
    set('page-count', 'textContent', state.document && !state.document.indexed ? `${count}…`
      : String(count));
    const none = state.shown < 0;
    set('first', 'disabled', none || state.shown === 0);
    set('previous', 'disabled', none || state.shown === 0);
    set('next', 'disabled', none || state.shown === count - 1);
    set('last', 'disabled', none || state.shown === count - 1);
    set('find-count', 'textContent', state.matches.length
      ? `${state.match + 1} / ${state.matches.length}` : '');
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
    if (state.document && !state.document.indexed) {
      state.document.index();
      paginate();
    }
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
    state.current?.scrollIntoView({ block: 'nearest' });
    return { matches: count, page: state.shown + 1 };
  }

  function selectedText() {
    const selection = root.getSelection?.() ?? document.getSelection();
    if (!state.document || state.shown < 0 || !selection || selection.isCollapsed) return null;
    const range = selection.getRangeAt(0);
    const sheet = $('sheet');
    if (!range.intersectsNode(sheet)) return null;
    const first = state.starts[state.shown];
    const last = first + state.paragraphs.length - 1;
    const inside = (node) => sheet.contains(node);
    const from = (inside(range.startContainer) &&
      cellAt(range.startContainer, range.startOffset, state.paragraphs, first)) ||
      { paragraph: first, cell: 0 };
    const to = (inside(range.endContainer) &&
      cellAt(range.endContainer, range.endOffset, state.paragraphs, first)) ||
      { paragraph: last, cell: state.paragraphs[last - first].length + 1 };
    return state.document.textBetween(from, to);
  }

  function preparePrint() {
    const doc = state.document;
    if (!doc || doc.paragraphCount === 0 && doc.indexed) return 0;
    doc.index();
    const metrics = measure();
    const starts = doc.pageStarts(PRINT_LINES);
    layOutPrint($('print-view'), doc, starts, metrics, (sheet, paragraphs, first) =>
      render(sheet, paragraphs, first));
    return doc.paragraphCount === 0 ? 0 : starts.length;
  }

  // Shows the document's first page as soon as it is read, then reads the rest; resolves
  // once it is read through, calling shown() when the first page is on the screen. `name`,
  // the file's, names and titles the downloads.
  async function open(bytes, { shown, name = '' } = {}) {
    downloads.offer(null, name, {});
    Object.assign(state, { document: null, starts: [], shown: -1, shownText: '', paragraphs: [],
      matches: [], match: -1 });
    clearSheet();
    let doc;
    try {
      doc = await openDocument(bytes, { index: false });
    } catch (error) {
      updateControls();
      const text = refusalMessage(error);
      say(text, 'error');
      if (error.download) downloads.offer(error.download, name, { damaged: true });
      throw Object.assign(new Error(text), { verdict: error.verdict ?? null });
    }
    state.document = doc;
    say('', '');
    fit();
    paginate();
    showPage(0);
    shown?.();
    const turned = () => {
      paginate();
      updateControls();
    };
    if (!doc.indexed && !(await readInTurns(state, doc, turned))) {
      return { pages: 0, damaged: false, replaced: true };
    }
    if (state.shown < 0) showPage(0);
    // The one verdict, as qaw check gives it; and what of the document could be shown.
    const { verdict } = doc;
    const damaged = doc.damaged || verdict.kind === 'damaged';
    // As qaw convert: a damaged document is no output of its own, only salvage's.
    downloads.offer(doc.download, name, { readable: !damaged, damaged, bytes });
    const message = verdictMessage(doc, verdict, damaged);
    if (message) say(...message);
    $('find-text').value = '';
    return { pages: pageCount(), damaged, verdict };
  }

  async function openFile(file) {
    if (!file) return;
    $('file-name').textContent = file.name;
    downloads.offer(null, file.name, {});  // none of the last document's while this one loads
    try {
      await open(new Uint8Array(await file.arrayBuffer()), { name: file.name });
    } catch (error) {
      say(error.message, 'error');
    }
  }

  // A selection begun on a painted page is begun on its elements, drawn at once, so that
  // what is seen selected is what was painted (the lines' own text is as wide as the page
  // without its smaller raised and lowered runs).
  function drawAsElements() {
    if (!$('sheet').classList.contains('painted')) return;
    state.asElements = true;
    showPage(state.shown);
  }

  function listen() {
    $('file').addEventListener('change', (event) => openFile(event.target.files[0]));
    $('first').addEventListener('click', () => guarded(() => showPage(0)));
    $('previous').addEventListener('click', () => guarded(() => showPage(state.shown - 1)));
    $('next').addEventListener('click', () => guarded(() => showPage(state.shown + 1)));
    $('last').addEventListener('click', () => guarded(showLast));
    $('page-number').addEventListener('change', (event) =>
      guarded(() => showPage(Number(event.target.value) - 1)));
    $('find-form').addEventListener('submit', (event) => {
      event.preventDefault();
      guarded(() => find($('find-text').value));
    });
    $('find-next').addEventListener('click', () => guarded(() => goToMatch(state.match + 1)));
    $('find-previous').addEventListener('click', () => guarded(() => goToMatch(state.match - 1)));
    $('view').addEventListener('pointerdown', (event) => {
      if (event.button === 0) guarded(drawAsElements);
    });
    target.addEventListener('keydown', (event) => {
      if (event.target instanceof HTMLInputElement) return;
      if ((event.ctrlKey || event.metaKey) && event.key === 'a') guarded(drawAsElements);
      const moves = { PageDown: 1, ArrowRight: 1, PageUp: -1, ArrowLeft: -1 };
      if (event.key in moves) guarded(() => showPage(state.shown + moves[event.key]));
      else if (event.key === 'Home') guarded(() => showPage(0));
      else if (event.key === 'End') guarded(showLast);
    });
    target.addEventListener('dragover', (event) => {
      event.preventDefault();
      box.classList.add('dropping');
    });
    target.addEventListener('dragleave', () => box.classList.remove('dropping'));
    target.addEventListener('drop', (event) => {
      event.preventDefault();
      box.classList.remove('dropping');
      openFile(event.dataTransfer?.files[0]);
    });
    root.addEventListener('copy', (event) => {
      const text = selectedText();
      if (text === null) return;
      event.preventDefault();
      event.clipboardData.setData('text/plain', text);
    });
    $('print').addEventListener('click', () => window.print());
    downloads.listen(guarded);
    window.addEventListener('beforeprint', () => guarded(preparePrint));
    window.addEventListener('afterprint', () => clearPrint($('print-view')));
    // Laid out again when the view changes size: the window's, or the header's rows as the
    // download buttons come and go, or the page around an embedded viewer.
    let pending = 0;
    const resized = () => {
      cancelAnimationFrame(pending);
      pending = requestAnimationFrame(() => guarded(relayout));
    };
    window.addEventListener('resize', resized);
    new ResizeObserver(resized).observe($('view'));
    updateControls();
  }

  listen();
  // The font measured while the page loads, so that the first document does not wait for it.
  measure();
  return {
    open,
    show: (n) => guarded(() => {
      showPage((n | 0) - 1);
      return state.shown + 1;
    }),
    text: () => (state.shownText ??= state.paragraphs.map((p) => p.text()).join('')),
    find: (query) => guarded(() => find(query)),
    findNext: () => guarded(() => goToMatch(state.match + 1)),
    findPrevious: () => guarded(() => goToMatch(state.match - 1)),
    pages: pageCount,
    // Bytes the module has read from the document since it was opened.
    bytesRead: () => (state.document ? state.document.bytesRead() : 0),
    // The text of what is selected in the page shown, as copying gives it (null: nothing).
    selectedText,
    // Lays out the printed pages, as printing does; their number.
    preparePrint: () => guarded(preparePrint),
    page: () => state.shown + 1,
    // A download as its button gives it: a promise of { bytes, name, type } (kinds: text,
    // html, odt, salvaged, salvaged-text, salvaged-odt).
    download: (kind) => downloads.make(kind),
    document: () => state.document,
  };
}
