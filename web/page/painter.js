// A page of many styled runs drawn on a canvas over the sheet: a browser's cost of a page
// grows with its elements, and one element for each of some 1,600 runs a page is many
// times the cost of the page's text alone. The sheet keeps each line's text, unstyled and
// transparent, for selecting, copying and finding; the canvas draws the runs where the
// elements would have put them, in their faces, sizes and colours, with their lines and
// marks.
import { TEXT } from '../core/layout.js';

// The colours come from the style sheet, which gives them to the elements too.
const COLOURS = ['--sheet-text', '--bold-text', '--hit', '--hit-now', '--hit-text'];

// What a run's classes make of it (class names as the sheet's runs carry them).
function lookOf(classes) {
  const names = classes ? classes.split(' ') : [];
  const has = (name) => names.includes(name);
  const raised = has('sup');
  return {
    bold: has('b'),
    italic: has('i'),
    underline: has('u'),
    strike: has('s'),
    // Both on: superscript, as the style sheet has it.
    script: raised ? 'sup' : has('sub') ? 'sub' : '',
    hit: has('hit') ? (has('now') ? 'now' : 'hit') : '',
  };
}

// Where a line's baseline is, from its top, as the browser lays a line of the sheet out in
// its font size and line height (`key`): measured on a line of its own, once for each.
const baselines = new Map();
function baselineOf(sheet, key) {
  let baseline = baselines.get(key);
  if (baseline === undefined) {
    const line = sheet.ownerDocument.createElement('div');
    line.className = 'line';
    line.style.cssText = 'position: absolute; visibility: hidden;';
    const mark = sheet.ownerDocument.createElement('span');
    mark.style.cssText = 'display: inline-block; width: 0; height: 0;';
    line.append('0', mark);
    sheet.append(line);
    baseline = mark.getBoundingClientRect().top - line.getBoundingClientRect().top;
    line.remove();
    baselines.set(key, baseline);
  }
  return baseline;
}

const looks = new Map();
function lookFor(classes) {
  let look = looks.get(classes);
  if (!look) {
    look = lookOf(classes);
    looks.set(classes, look);
  }
  return look;
}

// Where the sheet is in the canvas's holder's scrolled content, in what size of text and
// at what ratio of device pixels: what a painting holds good for.
function placeOf(canvas, sheet) {
  const holder = canvas.parentElement;
  const sheetBox = sheet.getBoundingClientRect();
  const holderBox = holder.getBoundingClientRect();
  const left = sheetBox.left - holderBox.left - holder.clientLeft + holder.scrollLeft;
  const top = sheetBox.top - holderBox.top - holder.clientTop + holder.scrollTop;
  return {
    sheetBox,
    left,
    top,
    key: `${left} ${top} ${sheetBox.width} ${sheetBox.height} ` +
      `${getComputedStyle(sheet).fontSize} ${window.devicePixelRatio}`,
  };
}
const paintedAt = new WeakMap();

// Whether the painting on `canvas` still lies where `sheet` is (a change of the view's
// height alone, say, moves neither).
export function paintHolds(canvas, sheet) {
  return paintedAt.get(canvas) === placeOf(canvas, sheet).key;
}

// Draws `lines` ({ line, runs, align }: the line's box, its runs [text, classes] and its
// alignment) of `sheet` on `canvas`, a positioned box over the sheet in the same scrolled box.
export function paintLines(canvas, sheet, lines) {
  canvas.hidden = false;
  const style = getComputedStyle(sheet);
  const size = parseFloat(style.fontSize);
  const family = style.fontFamily;
  const colours = Object.fromEntries(COLOURS.map((name) => [name,
    style.getPropertyValue(name).trim()]));
  // Where the sheet is in its holder's scrolled content, on whole pixels, the canvas's
  // drawing moved by what is left so that the text lands where the elements' would.
  const { sheetBox, left, top, key } = placeOf(canvas, sheet);
  paintedAt.set(canvas, key);
  const x0 = Math.floor(left);
  const y0 = Math.floor(top);
  const width = Math.ceil(sheetBox.width + left - x0);
  const height = Math.ceil(sheetBox.height + top - y0);
  const ratio = window.devicePixelRatio || 1;
  const setStyle = (name, value) => {
    if (canvas.style[name] !== value) canvas.style[name] = value;
  };
  setStyle('left', `${x0}px`);
  setStyle('top', `${y0}px`);
  setStyle('width', `${width}px`);
  setStyle('height', `${height}px`);
  const pixelsWide = Math.round(width * ratio);
  const pixelsHigh = Math.round(height * ratio);
  const context = canvas.getContext('2d');
  if (canvas.width !== pixelsWide || canvas.height !== pixelsHigh) {
    canvas.width = pixelsWide;
    canvas.height = pixelsHigh;
  } else {
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, pixelsWide, pixelsHigh);
  }
  // Drawn in the page's coordinates, as the boxes are measured.
  context.setTransform(ratio, 0, 0, ratio, (left - x0 - sheetBox.left) * ratio,
    (top - y0 - sheetBox.top) * ratio);

  const faces = new Map();
  const faceOf = (look) => {
    const scriptSize = look.script ? size * TEXT.scriptSize : size;
    const key = `${look.italic ? 'italic ' : ''}${look.bold ? 'bold ' : ''}${scriptSize}px`;
    let face = faces.get(key);
    if (!face) {
      context.font = `${key} ${family}`;
      const metrics = context.measureText('0');
      face = {
        font: context.font,
        size: scriptSize,
        advance: metrics.width,
        ascent: metrics.fontBoundingBoxAscent,
        descent: metrics.fontBoundingBoxDescent,
      };
      faces.set(key, face);
    }
    return face;
  };
  const baselineDown = baselineOf(sheet, `${style.fontSize} ${style.lineHeight}`);

  // Backgrounds first, then the text grouped by face and colour, then the lines over and
  // through it, so that each face is set once. Each call of fillText costs about what its
  // drawing does: runs of a group on a line that only whole cells of the same width part
  // (runs in another face of the size, or blanks) are drawn as one, spaces between them.
  const marks = [];
  const texts = new Map();
  const strokes = [];
  const add = (group, text, x, y, width, advance, cells, lineNumber) => {
    const last = group.last;
    if (last && last.line === lineNumber && last.y === y && cells) {
      const between = (x - last.end) / advance;
      const whole = Math.round(between);
      if (whole >= 0 && Math.abs(between - whole) < 1e-3) {
        last.piece[0] += ' '.repeat(whole) + text;
        last.end = x + width;
        return;
      }
    }
    const piece = [text, x, y];
    group.runs.push(piece);
    group.last = cells ? { piece, line: lineNumber, y, end: x + width } : null;
  };
  lines.forEach(({ line, runs, align }, lineNumber) => {
    const box = line.getBoundingClientRect();
    const baseline = box.top + baselineDown;
    // Glyphs the face lacks come from another font, as wide as that one makes them.
    const inCells = runs.map(([text]) => !/[^\x20-\x7e]/.test(text));
    const widths = runs.map(([text, classes], i) => {
      const face = faceOf(lookFor(classes));
      if (inCells[i]) return text.length * face.advance;
      context.font = face.font;
      return context.measureText(text).width;
    });
    // Placed in the line's box at its alignment, as the browser places the runs' elements.
    const room = box.width - widths.reduce((sum, w) => sum + w, 0);
    let x = box.left + (align === 'right' ? room : align === 'center' ? room / 2 : 0);
    runs.forEach(([text, classes], i) => {
      const look = lookFor(classes);
      const face = faceOf(look);
      const runWidth = widths[i];
      const shift = look.script === 'sup' ? TEXT.superscript * face.size
        : look.script === 'sub' ? TEXT.subscript * face.size : 0;
      const y = baseline - shift;
      const colour = look.hit ? colours['--hit-text'] : look.bold ? colours['--bold-text']
        : colours['--sheet-text'];
      if (look.hit) {
        marks.push([look.hit === 'now' ? colours['--hit-now'] : colours['--hit'], x,
          y - face.ascent, runWidth, face.ascent + face.descent]);
      }
      if (text.trim()) {
        const key = `${face.font}|${colour}`;
        let group = texts.get(key);
        if (!group) {
          group = { font: face.font, colour, runs: [], last: null };
          texts.set(key, group);
        }
        add(group, text, x, y, runWidth, face.advance, inCells[i], lineNumber);
      }
      // About as thick and as placed as the browser draws them for this face.
      const thickness = Math.max(1, Math.round(face.size / 14));
      if (look.underline) {
        const below = Math.max(1, Math.round(face.size * 0.1));
        strokes.push([colour, x, y + below, runWidth, thickness]);
      }
      if (look.strike) {
        strokes.push([colour, x, y - Math.round(face.size * 0.3), runWidth, thickness]);
      }
      x += runWidth;
    });
  });
  for (const [colour, x, y, w, h] of marks) {
    context.fillStyle = colour;
    context.fillRect(x, y, w, h);
  }
  for (const { font, colour, runs } of texts.values()) {
    context.font = font;
    context.fillStyle = colour;
    for (const [text, x, y] of runs) context.fillText(text, x, y);
  }
  for (const [colour, x, y, w, h] of strokes) {
    context.fillStyle = colour;
    context.fillRect(x, y, w, h);
  }
}

// The canvas is let go of when the page shown draws its runs as elements.
export function clearPaint(canvas) {
  paintedAt.delete(canvas);
  if (canvas.hidden) return;
  canvas.hidden = true;
  canvas.width = 0;
  canvas.height = 0;
}
