// Lines as a screen lays them out: a paragraph's columns on the page, where its lines
// break, and the screen lines it takes.
// Their sizes follow the one paragraph model that qaw's HTML and ODT follow too.
import { LAYOUT, MODULE } from './numbers.js';
import { PAGE_BREAK, SPACE, TAB } from './batch.js';

const TAB_STOP = LAYOUT.kTabStopColumns;  // columns, counted from the paragraph's left column
const TWIPS_PER_COLUMN = MODULE.TWIPS_PER_COLUMN;
const TWIPS_PER_LINE = MODULE.TWIPS_PER_LINE_STEP;
const NARROWEST = LAYOUT.kNarrowestLineColumns;  // columns a line keeps, whatever its indents

// The model's sizes in ems of the text: a single line, and raised and lowered text (its
// size, and its baseline's shift in ems of its own size, as CSS reckons vertical-align).
export const TEXT = (() => {
  const size = LAYOUT.kScriptSizePercent / 100;
  return {
    line: TWIPS_PER_LINE / LAYOUT.kFontSizeTwips,
    scriptSize: size,
    superscript: LAYOUT.kSuperscriptRisePercent / 100 / size,
    subscript: -LAYOUT.kSubscriptDropPercent / 100 / size,
  };
})();

export function clamp(value, low, high) {
  return Math.min(Math.max(value, low), high);
}

// The paragraph's columns on the page: where its first and other lines start, and the
// right edge, all from the page's left edge. `format` holds the indents in twips. They stay
// on the text area as in qaw's outputs (indentsOnPage): none below 0 nor past the width less
// the narrowest line, the right indent giving way where they cross.
export function columnsOf(format, page) {
  const width = page.width - page.right;
  const room = width - Math.min(NARROWEST, width);
  const left = clamp(Math.trunc(format.left / TWIPS_PER_COLUMN), 0, room);
  const first = clamp(Math.trunc(format.first / TWIPS_PER_COLUMN), 0, room);
  const right = Math.min(clamp(Math.trunc(format.right / TWIPS_PER_COLUMN), 0, room),
    room - Math.max(left, first));
  return { left, first, right: width - right };
}

export function tabWidth(column) {
  return TAB_STOP - (((column % TAB_STOP) + TAB_STOP) % TAB_STOP);
}

// Breaks cells [0, n) of `units` into lines as a screen would: after the last space or tab
// that fits, or inside a word longer than the line; a page break stands on a line of its
// own. Calls line(from, to) for each line, and returns how many there are.
export function wrap(units, n, columns, line) {
  let count = 0;
  let i = 0;
  let start = columns.first;
  while (i < n) {
    if (units[i] === PAGE_BREAK) {
      line?.(i, i + 1);
      count += 1;
      i += 1;
      start = columns.left;
      continue;
    }
    let column = start;
    let j = i;
    let breakAt = -1;
    for (; j < n; j++) {
      const unit = units[j];
      if (unit === PAGE_BREAK) break;
      const blank = unit === TAB || unit === SPACE;
      const width = unit === TAB ? tabWidth(column - columns.left) : 1;
      if (!blank && column + width > columns.right && j > i) break;
      if (blank) breakAt = j + 1;
      column += width;
    }
    if (j < n && units[j] !== PAGE_BREAK) j = breakAt > i ? breakAt : j;
    line?.(i, j);
    count += 1;
    i = j;
    start = columns.left;
  }
  if (count === 0) {
    line?.(0, 0);
    count = 1;
  }
  return count;
}

// Screen lines from one line of text to the next, by the paragraph's line spacing.
export function lineStep(spacing) {
  return clamp(Math.round(spacing / TWIPS_PER_LINE), 1, 9);
}

// A line of text takes its slot of the spacing; a page break one single line, whatever it.
export function screenLines(units, n, format, page) {
  let breaks = 0;
  for (let at = units.indexOf(PAGE_BREAK); at >= 0 && at < n; at = units.indexOf(PAGE_BREAK, at + 1)) {
    breaks += 1;
  }
  return (wrap(units, n, columnsOf(format, page)) - breaks) * lineStep(format.spacing) + breaks;
}
