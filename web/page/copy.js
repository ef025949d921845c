// A selection copied as the document's text: tabs as tabs, a paragraph's lines joined as
// the screen wrapped them, paragraph ends as newlines; not the spaces and line breaks the
// view draws.
import { TAB } from '../core/batch.js';
import { tabWidth } from '../core/layout.js';

// Every line the view draws says where it is: its paragraph, its first cell, and the column
// it starts at from the paragraph's left column (kept beside the line, not in the page).
const places = new WeakMap();
export function markLine(line, paragraph, from, offset) {
  places.set(line, { paragraph, from, offset });
}

// The cell that a selection's boundary (node, offset) stands before, as { paragraph, cell }
// of `paragraphs` (the shown page's, the first of them numbered `first`); null when the
// boundary is outside every line.
export function cellAt(node, offset, paragraphs, first) {
  const line = (node.nodeType === 1 ? node : node.parentElement)?.closest('.line');
  if (!line) return boundaryBetweenLines(node, offset, paragraphs, first);
  // The characters drawn before the boundary in this line.
  const before = line.ownerDocument.createRange();
  before.setStart(line, 0);
  before.setEnd(node, offset);
  let characters = before.toString().length;
  const place = places.get(line);
  const number = place.paragraph;
  const paragraph = paragraphs[number - first];
  let cell = place.from;
  let column = place.offset;
  while (characters > 0 && cell < paragraph.length) {
    const width = paragraph.units[cell] === TAB ? tabWidth(column) : 1;
    if (characters < width) break;
    characters -= width;
    column += width;
    cell += 1;
  }
  return { paragraph: number, cell };
}

// A boundary among the view's boxes rather than in a line: before the line or paragraph
// that follows it.
function boundaryBetweenLines(node, offset, paragraphs, first) {
  if (node.nodeType !== 1) return null;
  const next = node.childNodes[offset];
  const line = next?.nodeType === 1 ? (next.matches('.line') ? next : next.querySelector('.line'))
    : null;
  if (line) return { paragraph: places.get(line).paragraph, cell: places.get(line).from };
  // After the last of them: the end of the last paragraph shown.
  if (node.closest?.('#sheet, .print-page') || node.matches?.('#sheet, .print-page')) {
    const last = paragraphs.length - 1;
    return { paragraph: first + last, cell: paragraphs[last].length + 1 };
  }
  return null;
}
