// A page of the document drawn as its screen showed it: each paragraph a box at its
// indents and alignment, each line runs of text in the classes of their attributes, tabs
// as the spaces to the next stop, every line marked for copying.
// A sheet drawn again keeps its boxes: a turn of the page changes the text of the lines and
// only the styles that differ, so that the browser makes no boxes anew and restyles little.
// A page of many styled runs keeps only its lines' text, and a canvas draws the runs.
import { ALIGNMENT, ATTRIBUTES, PAGE_BREAK, SPACE, TAB } from '../core/batch.js';
import { columnsOf, lineStep, tabWidth, wrap } from '../core/layout.js';
import { markLine } from './copy.js';
import { paintLines } from './painter.js';

// Styled runs on a page from which a canvas draws them: the page turns in about the time
// of its text alone, where elements for every run took many times that.
export const PAINTED_RUNS = 200;

// The class names of each set of attribute bits ('' for none).
const classNames = [];
for (let bits = 0; bits < 64; bits++) {
  classNames.push(ATTRIBUTES.filter((a) => bits & a.bit).map((a) => a.name).join(' '));
}

// The style each box was given, as reading it back costs more than the comparing.
const boxStyles = new WeakMap();
function setStyle(element, css) {
  if ((boxStyles.get(element) ?? '') === css) return;
  boxStyles.set(element, css);
  // The same box drawn again is the same markup.
  if (css) element.style.cssText = css;
  else element.removeAttribute('style');
}

// The box of `container`'s child `index`, a div of `className`: made anew when it has none
// or one of another class.
function boxAt(container, index, className) {
  const old = container.children[index];
  if (old?.className === className) return old;
  const box = container.ownerDocument.createElement('div');
  box.className = className;
  if (old) old.replaceWith(box);
  else container.appendChild(box);
  return box;
}

// Gives `line` the runs of text `runs` ([text, classes] each): each of its nodes takes the
// text and classes of the run in its place, and only one of another kind is made anew.
function fillLine(line, runs) {
  const nodes = line.childNodes;
  runs.forEach(([text, classes], i) => {
    let node = nodes[i];
    if (node?.nodeType !== (classes ? 1 : 3)) {
      const made = classes ? document.createElement('span') : new Text();
      if (classes) made.append('');
      if (node) node.replaceWith(made);
      else line.append(made);
      node = made;
    }
    if (classes && node.className !== classes) node.className = classes;
    if (classes) node = node.firstChild;
    if (node.data !== text) node.data = text;
  });
  while (nodes.length > runs.length) line.lastChild.remove();
}

// The runs of cells [from, to) of `paragraph` (blanks at the end left out), a line that
// starts `offset` columns from the paragraph's left column; `highlight(cell)` names the
// class of a match at the cell, if any.
function runsOf(paragraph, from, to, offset, highlight) {
  const { units, attributes } = paragraph;
  let end = to;
  while (end > from && (units[end - 1] === SPACE || units[end - 1] === TAB)) end -= 1;
  const cellClass = (k) => {
    const names = classNames[attributes[k]];
    const hit = highlight?.(k);
    return hit ? (names ? `${names} ${hit}` : hit) : names;
  };
  const runs = [];
  let run = '';
  let runClass = '';
  let column = offset;
  for (let k = from, next; k < end; k = next) {
    const kind = cellClass(k);
    if (kind !== runClass) {
      if (run) runs.push([run, runClass]);
      run = '';
      runClass = kind;
    }
    next = k + 1;
    if (units[k] === TAB) {
      const width = tabWidth(column);
      run += ' '.repeat(width);
      column += width;
      continue;
    }
    // The cells up to the next tab or change of class, as one piece of text.
    while (next < end && units[next] !== TAB && attributes[next] === attributes[k] &&
           (!highlight || cellClass(next) === kind)) next += 1;
    run += String.fromCharCode.apply(null, units.subarray(k, next));
    column += next - k;
  }
  if (run || !runs.length) runs.push([run, runClass]);
  return runs;
}

// Draws paragraphs (the first of them numbered `firstParagraph`) on `sheet`, a page of the
// document's `page`, each match of `matches` marked ('hit', 'hit now' for `current`); the
// runs on `canvas` when the page has PAINTED_RUNS styled runs or more (never without one:
// the caller lets the canvas go when the sheet is not left 'painted').
// Returns the box that shows the current match (its line, on a painted page), or null.
export function drawPage(sheet, paragraphs, firstParagraph, page, matches, current, canvas) {
  const width = `${page.width}ch`;
  if (sheet.style.width !== width) sheet.style.width = width;
  const lines = [];
  let styled = 0;
  paragraphs.forEach((paragraph, index) => {
    const number = firstParagraph + index;
    const columns = columnsOf(paragraph, page);
    const para = boxAt(sheet, index, 'para');
    // What the style sheet gives (no indent, left aligned, single spaced) is not set.
    const align = ALIGNMENT[paragraph.alignment];
    const step = lineStep(paragraph.spacing);
    setStyle(para, (columns.left ? `margin-left: ${columns.left}ch; ` : '') +
      `width: ${columns.right - columns.left}ch;` +
      (align && align !== 'left' ? ` text-align: ${align};` : '') +
      (step === 1 ? '' : ` --step: ${step};`));
    const hits = matches.filter((m) => m.paragraph === number);
    const highlight = hits.length === 0 ? null : (cell) => {
      for (const m of hits) {
        if (cell >= m.start && cell < m.start + m.length) return m === current ? 'hit now' : 'hit';
      }
      return null;
    };
    let lineNumber = 0;
    wrap(paragraph.units, paragraph.length, columns, (from, to) => {
      const offset = lineNumber === 0 ? columns.first - columns.left : 0;
      const pageBreak = paragraph.units[from] === PAGE_BREAK;
      const line = boxAt(para, lineNumber, pageBreak ? 'line page-break' : 'line');
      markLine(line, number, from, offset);
      if (pageBreak) {
        // Its rule goes across the page, whatever the paragraph's indents.
        line.title = 'page break';
        setStyle(line, `margin-left: ${-columns.left}ch; width: ${page.width}ch;`);
      } else {
        const runs = runsOf(paragraph, from, to, offset, highlight);
        for (const run of runs) if (run[1]) styled += 1;
        lines.push({ line, runs, align: align ?? 'left' });
        setStyle(line, offset ? `margin-left: ${offset}ch;` : '');
      }
      lineNumber += 1;
    });
    while (para.children.length > lineNumber) para.lastElementChild.remove();
  });
  while (sheet.children.length > paragraphs.length) sheet.lastElementChild.remove();

  const painted = Boolean(canvas) && styled >= PAINTED_RUNS;
  if (sheet.classList.contains('painted') !== painted) sheet.classList.toggle('painted', painted);
  let now = null;
  for (const { line, runs } of lines) {
    if (!painted) {
      fillLine(line, runs);
    } else {
      fillLine(line, [[runs.map((run) => run[0]).join(''), '']]);
      if (!now && runs.some((run) => run[1].endsWith('hit now'))) now = line;
    }
  }
  if (painted) paintLines(canvas, sheet, lines);
  return painted ? now : sheet.querySelector('.hit.now');
}
