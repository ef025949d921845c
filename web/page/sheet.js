// A page of the document drawn as its screen showed it: each paragraph a box at its
// indents and alignment, each line runs of text in the classes of their attributes, tabs
// as the spaces to the next stop, every line marked for copying.
// A sheet drawn again keeps its boxes: a turn of the page changes the text of the lines and
// only the styles that differ, so that the browser makes no boxes anew and restyles little.
import { ALIGNMENT, ATTRIBUTES, PAGE_BREAK, SPACE, TAB } from '../core/batch.js';
import { columnsOf, lineStep, tabWidth, wrap } from '../core/layout.js';
import { markLine } from './copy.js';

// The class names of each set of attribute bits ('' for none).
const classNames = [];
for (let bits = 0; bits < 64; bits++) {
  classNames.push(ATTRIBUTES.filter((a) => bits & a.bit).map((a) => a.name).join(' '));
}

// The styles this module set on each box, as reading them back costs more than the setting.
const boxStyles = new WeakMap();
function setStyle(element, name, value) {
  let set = boxStyles.get(element);
  if (!set) boxStyles.set(element, (set = {}));
  if ((set[name] ?? '') === value) return;
  element.style.setProperty(name, value);
  set[name] = value;
  // The same box drawn again is the same markup.
  if (element.style.length === 0) element.removeAttribute('style');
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

// Gives `line` the runs of text `runs` ([text, classes] each): its nodes keep their places
// and take the new text when the runs are of the same classes as the line's.
function fillLine(line, runs) {
  const nodes = line.childNodes;
  let same = nodes.length === runs.length;
  for (let i = 0; same && i < runs.length; i++) {
    const node = nodes[i];
    same = runs[i][1] ? node.nodeType === 1 && node.className === runs[i][1]
      : node.nodeType === 3;
  }
  if (!same) {
    const document = line.ownerDocument;
    line.replaceChildren(...runs.map(([text, classes]) => {
      if (!classes) return document.createTextNode(text);
      const span = document.createElement('span');
      span.className = classes;
      span.textContent = text;
      return span;
    }));
    return;
  }
  for (let i = 0; i < runs.length; i++) {
    const node = nodes[i].nodeType === 3 ? nodes[i] : nodes[i].firstChild;
    if (node.data !== runs[i][0]) node.data = runs[i][0];
  }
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
  let k = from;
  while (k < end) {
    const kind = cellClass(k);
    if (kind !== runClass) {
      if (run !== '') runs.push([run, runClass]);
      run = '';
      runClass = kind;
    }
    if (units[k] === TAB) {
      const width = tabWidth(column);
      run += ' '.repeat(width);
      column += width;
      k += 1;
      continue;
    }
    // The cells up to the next tab or change of class, as one piece of text.
    let next = k + 1;
    while (next < end && units[next] !== TAB && attributes[next] === attributes[k] &&
           (!highlight || cellClass(next) === kind)) next += 1;
    run += String.fromCharCode.apply(null, units.subarray(k, next));
    column += next - k;
    k = next;
  }
  if (run !== '' || runs.length === 0) runs.push([run, runClass]);
  return runs;
}

// Draws paragraphs (the first of them numbered `firstParagraph`) on `sheet`, a page of the
// document's `page`, each match of `matches` marked ('hit', 'hit now' for `current`).
export function drawPage(sheet, paragraphs, firstParagraph, page, matches, current) {
  setStyle(sheet, 'width', `${page.width}ch`);
  paragraphs.forEach((paragraph, index) => {
    const number = firstParagraph + index;
    const columns = columnsOf(paragraph, page);
    const para = boxAt(sheet, index, 'para');
    // What the style sheet gives (no indent, left aligned, single spaced) is not set.
    setStyle(para, 'margin-left', columns.left ? `${columns.left}ch` : '');
    setStyle(para, 'width', `${columns.right - columns.left}ch`);
    const align = ALIGNMENT[paragraph.alignment];
    setStyle(para, 'text-align', align && align !== 'left' ? align : '');
    const step = lineStep(paragraph.spacing);
    setStyle(para, '--step', step === 1 ? '' : String(step));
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
        setStyle(line, 'margin-left', `${-columns.left}ch`);
        setStyle(line, 'width', `${page.width}ch`);
      } else {
        fillLine(line, runsOf(paragraph, from, to, offset, highlight));
        setStyle(line, 'margin-left', offset ? `${offset}ch` : '');
        setStyle(line, 'width', '');
      }
      lineNumber += 1;
    });
    while (para.children.length > lineNumber) para.lastElementChild.remove();
  });
  while (sheet.children.length > paragraphs.length) sheet.lastElementChild.remove();
}
