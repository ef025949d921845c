// Pages from the paragraphs' screen lines: a page holds at least one paragraph, and takes
// the next while it fits and no page break comes between them.

export const BREAK_BEFORE = 1;  // the paragraph starts with a page break
export const BREAK_AFTER = 2;   // a page break inside it ends the page after it

// lines[i]: screen lines of paragraph i; breaks[i]: its BREAK_ bits. Returns the first
// paragraph of each page (one page, starting at 0, when there are none).
export function paginate(count, lines, breaks, capacity) {
  const starts = [];
  let i = 0;
  while (i < count) {
    starts.push(i);
    let used = lines[i];
    i += 1;
    while (i < count && !(breaks[i] & BREAK_BEFORE) && !(breaks[i - 1] & BREAK_AFTER) &&
           used + lines[i] <= capacity) {
      used += lines[i];
      i += 1;
    }
  }
  if (starts.length === 0) starts.push(0);
  return starts;
}

// The page that holds paragraph `paragraph`.
export function pageOf(starts, paragraph) {
  let low = 0;
  let high = starts.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (starts[middle] <= paragraph) low = middle;
    else high = middle - 1;
  }
  return low;
}
