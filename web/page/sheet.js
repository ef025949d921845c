// A page of the document drawn as its screen showed it: each paragraph a box at its
// indents and alignment, each line runs of text in the classes of their attributes, tabs
// as the spaces to the next stop, every line marked for copying.
import { ALIGNMENT, ATTRIBUTES, PAGE_BREAK, SPACE, TAB } from '../core/batch.js';
import { columnsOf, lineStep, tabWidth, wrap } from '../core/layout.js';
import { markLine } from './copy.js';

// The classes of each set of attribute bits.
const classNames = [];
for (let bits = 0; bits < 64; bits++) {
  classNames.push(ATTRIBUTES.filter((a) => bits & a.bit).map((a) => a.name));
}

// `offset`: where the line starts, in columns from the paragraph's left column. The line
// is made of runs of cells with the same classes, each one text node or span.
function appendLine(container, paragraph, number, from, to, offset, highlight) {
  const line = document.createElement('div');
  line.className = 'line';
  markLine(line, number, from, offset);
  const units = paragraph.units;
  if (units[from] === PAGE_BREAK) {
    line.className = 'line page-break';
    line.title = 'page break';
    container.appendChild(line);
    return;
  }
  let end = to;
  while (end > from && (units[end - 1] === SPACE || units[end - 1] === TAB)) end -= 1;
  const cellClass = (k) => {
    const names = classNames[paragraph.attributes[k]];
    const hit = highlight?.(k);
    return hit ? [...names, hit].join(' ') : names.length ? names.join(' ') : null;
  };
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
  let k = from;
  while (k < end) {
    const kind = cellClass(k);
    if (kind !== runClass) {
      flush();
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
    while (next < end && units[next] !== TAB && paragraph.attributes[next] ===
           paragraph.attributes[k] && (!highlight || cellClass(next) === kind)) next += 1;
    run += String.fromCharCode.apply(null, units.subarray(k, next));
    column += next - k;
    k = next;
  }
  flush();
  if (line.childNodes.length === 0) line.appendChild(document.createTextNode(''));
  container.appendChild(line);
}

// Draws paragraphs (the first of them numbered `firstParagraph`) on `sheet`, a page of the
// document's `page`, each match of `matches` marked ('hit', 'hit now' for `current`).
export function drawPage(sheet, paragraphs, firstParagraph, page, matches, current) {
  sheet.textContent = '';
  sheet.style.width = `${page.width}ch`;
  paragraphs.forEach((paragraph, index) => {
    const number = firstParagraph + index;
    const columns = columnsOf(paragraph, page);
    const para = document.createElement('div');
    para.className = 'para';
    para.style.marginLeft = `${columns.left}ch`;
    para.style.width = `${columns.right - columns.left}ch`;
    para.style.textAlign = ALIGNMENT[paragraph.alignment] || 'left';
    para.style.setProperty('--step', String(lineStep(paragraph.spacing)));
    const hits = matches.filter((m) => m.paragraph === number);
    const highlight = hits.length === 0 ? null : (cell) => {
      for (const m of hits) {
        if (cell >= m.start && cell < m.start + m.length) return m === current ? 'hit now' : 'hit';
      }
      return null;
    };
    let lineNumber = 0;
    wrap(paragraph.units, paragraph.length, columns, (from, to) => {
      appendLine(para, paragraph, number, from, to,
        lineNumber === 0 ? columns.first - columns.left : 0, highlight);
      if (paragraph.units[from] === PAGE_BREAK) {
        // Its rule goes across the page, whatever the paragraph's indents.
        para.lastChild.style.marginLeft = `${-columns.left}ch`;
        para.lastChild.style.width = `${page.width}ch`;
      } else if (lineNumber === 0 && para.lastChild) {
        para.lastChild.style.marginLeft = `${columns.first - columns.left}ch`;
      }
      lineNumber += 1;
    });
    sheet.appendChild(para);
  });
}
