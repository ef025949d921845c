// Printing: every page of the document on a sheet of its own, at the scale of the screen it
// was written on (the module's columns and single lines to the inch, as qaw's HTML and ODT
// lay them out), the sheet as wide as the document's page and 11 inches long.
import { MODULE } from '../core/numbers.js';

const COLUMNS_PER_IN = MODULE.TWIPS_PER_INCH / MODULE.TWIPS_PER_COLUMN;
const LINES_PER_IN = MODULE.TWIPS_PER_INCH / MODULE.TWIPS_PER_LINE_STEP;
const SHEET_LENGTH_IN = 11;
const SHEET_MARGIN_IN = 0.9;  // above and below the text
const CSS_PX_PER_IN = 96;
export const PRINT_LINES = 54;  // lines of text a sheet holds

const PAGE_RULE_ID = 'qaw-print-sheet';

// Lays out `starts` (the first paragraph of each printed page) in `view`, each page read
// with readPage(n) and drawn by draw(container, paragraphs, first); `font` is the monospaced
// font's column width and line height at 1px.
export function layOutPrint(view, doc, starts, font, draw) {
  const size = CSS_PX_PER_IN / COLUMNS_PER_IN / font.chWidth;
  view.style.setProperty('--font-size', `${size}px`);
  view.style.setProperty('--line', String(CSS_PX_PER_IN / LINES_PER_IN / size));
  view.textContent = '';
  starts.forEach((first, n) => {
    const next = n + 1 < starts.length ? starts[n + 1] : doc.paragraphCount;
    const sheet = view.ownerDocument.createElement('div');
    sheet.className = 'print-page';
    sheet.style.width = `${doc.page.width}ch`;
    draw(sheet, doc.paragraphs(first, next - first), first);
    view.appendChild(sheet);
  });
  // The sheet's size can only be said in the document's own style sheet.
  const head = view.ownerDocument.head;
  let rule = head.querySelector(`#${PAGE_RULE_ID}`);
  if (!rule) {
    rule = view.ownerDocument.createElement('style');
    rule.id = PAGE_RULE_ID;
    head.appendChild(rule);
  }
  rule.textContent = `@page { size: ${doc.page.width / COLUMNS_PER_IN}in ${SHEET_LENGTH_IN}in; ` +
    `margin: ${SHEET_MARGIN_IN}in 0; }`;
}

export function clearPrint(view) {
  view.textContent = '';
  view.ownerDocument.head.querySelector(`#${PAGE_RULE_ID}`)?.remove();
}
