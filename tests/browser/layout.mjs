// The one model of a paragraph's format, measured where readers see it: qaw's HTML and the
// viewer in Chromium, boxes in points. Lines stand one slot of their spacing apart with the
// text at the slot's top (a double-spaced paragraph starts right under the one before),
// raised and lowered text stays within its line's own text, and a page break takes one line
// with its rule across the page, the text after it at the paragraph's left indent. Indents
// the page cannot hold (INDENTS_DOCUMENT) leave the text on it, each line ten columns at least.
// Usage: node layout.mjs QAW LAYOUT_DOCUMENT INDENTS_DOCUMENT VIEWER_PAGE WORK_DIR
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from './launch.mjs';

const [qaw, document, indentsDocument, viewerPage, work] = process.argv.slice(2);
if (!qaw || !document || !indentsDocument || !viewerPage || !work) {
  throw new Error('usage: node layout.mjs QAW LAYOUT_DOCUMENT INDENTS_DOCUMENT VIEWER_PAGE WORK_DIR');
}
mkdirSync(work, { recursive: true });

let failed = 0;
let passed = 0;
const near = (name, got, want, tolerance) => {
  if (Math.abs(got - want) <= tolerance) {
    passed += 1;
  } else {
    failed += 1;
    console.log(`FAILED ${name}: ${got.toFixed(2)} against ${want.toFixed(2)} (±${tolerance})`);
  }
  return got;
};
const atMost = (name, got, limit) => {
  if (got <= limit) {
    passed += 1;
  } else {
    failed += 1;
    console.log(`FAILED ${name}: ${got.toFixed(2)} past ${limit.toFixed(2)}`);
  }
};

// In the page: the boxes of each paragraph's lines. A line's top and bottom are those of its
// text at the paragraph's own size; the boxes of raised and lowered text come apart. `find`
// names the paragraphs by how their text starts; units are CSS pixels.
function measure(starts, rootSelector, lineSelector) {
  const root = document.querySelector(rootSelector);
  const blocks = [...root.querySelectorAll(lineSelector)];
  const out = {};
  for (const start of starts) {
    const mine = [];
    let found = false;
    for (const block of blocks) {
      if (!found && block.textContent.trimStart().startsWith(start)) found = true;
      if (found) {
        if (mine.length > 0 && block.textContent.trimStart().match(/^[A-Z][a-z]+:/) &&
            !block.textContent.trimStart().startsWith(start)) break;
        mine.push(block);
      }
    }
    const range = document.createRange();
    const lines = [];
    const scripts = {};
    for (const block of mine) {
      const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const size = parseFloat(getComputedStyle(node.parentElement).fontSize);
        range.selectNodeContents(node);
        for (const r of range.getClientRects()) {
          if (r.width === 0) continue;
          const box = { top: r.top, bottom: r.bottom, left: r.left, right: r.right, size };
          const name = node.parentElement.className.match(/\b(sup|sub)\b/)?.[1];
          if (name) {
            scripts[name] = box;
            continue;
          }
          const line = lines.find((l) => Math.abs(l.top - box.top) < 1);
          if (line) {
            line.left = Math.min(line.left, box.left);
            line.right = Math.max(line.right, box.right);
          } else {
            lines.push(box);
          }
        }
      }
    }
    lines.sort((a, b) => a.top - b.top);
    out[start] = { lines, scripts };
  }
  const rule = root.querySelector('hr, .page-break');
  const ruleBox = rule?.getBoundingClientRect();
  const rootBox = root.getBoundingClientRect();
  const style = getComputedStyle(root);
  const left = parseFloat(style.paddingLeft) || 0;
  const right = parseFloat(style.paddingRight) || 0;
  return {
    paragraphs: out,
    rule: ruleBox && { left: ruleBox.left, width: ruleBox.width },
    // The paper's left edge, and the width that text may take.
    page: { left: rootBox.left + left, width: rootBox.width - left - right },
    fontSize: parseFloat(getComputedStyle(blocks[0]).fontSize),
  };
}

// The model's checks on one output's boxes; `unit` is the size of a point in its pixels,
// `columnPixels` the width of a column.
function checkModel(output, boxes, unit, columnPixels) {
  const p = boxes.paragraphs;
  const pt = (pixels) => pixels / unit;
  const single = p['Single:'].lines;
  const double = p['Double:'].lines;
  const scripts = p['Scripts:'];
  const indented = p['Indented:'].lines;
  const column = pt(columnPixels);
  near(`${output}: single lines, 12pt apart`, pt(single[1].top - single[0].top), 12, 0.3);
  near(`${output}: double lines, 24pt apart`, pt(double[1].top - double[0].top), 24, 0.3);
  near(`${output}: a double-spaced paragraph starts one single line under the one before`,
    pt(double[0].top - single[single.length - 1].top), 12, 0.3);
  near(`${output}: and ends with a blank line`,
    pt(scripts.lines[0].top - double[double.length - 1].top), 24, 0.3);
  const line = scripts.lines[0];
  atMost(`${output}: the subscript reaches no lower than its line's text`,
    pt(scripts.scripts.sub.bottom - line.bottom), 0.2);
  atMost(`${output}: the superscript reaches no higher than its line's text`,
    pt(line.top - scripts.scripts.sup.top), 0.2);
  // Indents count from the page's left margin, ten columns from the paper's edge.
  near(`${output}: the indented paragraph's first line, twelve columns in`,
    pt(indented[0].left - boxes.page.left), 22 * column, 0.5);
  near(`${output}: after the page break, the text at the left indent`,
    pt(indented[1].left - boxes.page.left), 18 * column, 0.5);
  near(`${output}: the page break takes one single line`,
    pt(indented[1].top - indented[0].top), 24, 0.5);
  near(`${output}: the rule starts at the page's edge`, pt(boxes.rule.left - boxes.page.left), 0, 0.5);
  near(`${output}: the rule spans the page`, pt(boxes.rule.width), pt(boxes.page.width), 0.5);
  console.log(`${output}: single ${pt(single[1].top - single[0].top).toFixed(2)}pt, double ` +
    `${pt(double[1].top - double[0].top).toFixed(2)}pt, double after single ` +
    `${pt(double[0].top - single[single.length - 1].top).toFixed(2)}pt, sub bottom ` +
    `${pt(scripts.scripts.sub.bottom - line.bottom).toFixed(2)}pt under the line's, sup top ` +
    `${pt(line.top - scripts.scripts.sup.top).toFixed(2)}pt over it, after the break at ` +
    `${(pt(indented[1].left - boxes.page.left) / column - 10).toFixed(2)} columns in, ` +
    `${pt(indented[1].top - indented[0].top).toFixed(2)}pt under the line before, rule at ` +
    `${pt(boxes.rule.left - boxes.page.left).toFixed(2)}pt, ${pt(boxes.rule.width).toFixed(1)} of ` +
    `${pt(boxes.page.width).toFixed(1)}pt`);
}

// The indents document's paragraphs: where their lines start (the first and the others),
// the furthest they may reach, in columns from the paper's edge (the text takes 75), and
// the most lines they take when their text fills that width, give or take a word.
const indentCases = [
  ['Far:', 0, 0, 75, 2],          // a left indent far off the paper: at its edge
  ['Wide:', 10, 10, 20, 12],      // a right indent wider than the page: ten columns kept
  ['Crossed:', 55, 50, 65, 9],    // crossing indents: the right one gives way
  ['Beyond:', 65, 65, 75, 10],    // both past the right margin: ten columns before it
];

function checkIndents(output, boxes, columnPixels, viewport) {
  const column = (pixels) => (pixels - boxes.page.left) / columnPixels;
  for (const [start, first, others, reach, most] of indentCases) {
    const lines = boxes.paragraphs[start].lines;
    if (lines.length < 2 || lines.length > most) {
      failed += 1;
      console.log(`FAILED ${output}: ${start} takes ${lines.length} lines, not 2 to ${most}`);
      continue;
    }
    near(`${output}: ${start} its first line starts at column ${first}`, column(lines[0].left), first, 0.1);
    lines.slice(1).forEach((line, n) =>
      near(`${output}: ${start} line ${n + 2} starts at column ${others}`, column(line.left), others, 0.1));
    for (const [n, line] of lines.entries()) {
      // (the space a line breaks at may hang a column past it in HTML, blank)
      atMost(`${output}: ${start} line ${n + 1} ends by column ${reach}`, column(line.right), reach + 1.1);
      atMost(`${output}: ${start} line ${n + 1} stays inside the window`, line.right, viewport);
      atMost(`${output}: ${start} line ${n + 1} starts inside the window`, -line.left, 0);
    }
    console.log(`${output}: ${start} ${lines.length} lines, from column ` +
      `${column(lines[0].left).toFixed(2)} then ${column(lines.at(-1).left).toFixed(2)}, reaching ` +
      `${Math.max(...lines.map((l) => column(l.right))).toFixed(2)}`);
  }
}

async function openInViewer(viewer, file) {
  await viewer.goto(pathToFileURL(viewerPage).href);
  await viewer.waitForFunction(() => window.qawViewer);
  await viewer.evaluate(async (b64) => {
    const binary = atob(b64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    await window.qawViewer.open(bytes);
    window.qawViewer.show(1);
  }, readFileSync(file).toString('base64'));
}

const starts = ['Single:', 'Double:', 'Scripts:', 'Indented:'];
const indentStarts = indentCases.map(([start]) => start);
const browser = await launchBrowser();
try {
  const html = path.join(work, 'layout.html');
  execFileSync(qaw, ['convert', document, '--to', 'html', '-o', html], { stdio: 'inherit' });
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 1200 });
  await page.goto(pathToFileURL(html).href, { waitUntil: 'load' });
  const boxes = await page.evaluate(measure, starts, 'body', 'p');
  checkModel('HTML', boxes, 96 / 72, 7.2 * 96 / 72);
  await page.screenshot({ path: path.join(work, 'layout-html.png'), fullPage: true });
  const indentsHtml = path.join(work, 'indents.html');
  execFileSync(qaw, ['convert', indentsDocument, '--to', 'html', '-o', indentsHtml], { stdio: 'inherit' });
  await page.goto(pathToFileURL(indentsHtml).href, { waitUntil: 'load' });
  checkIndents('HTML', await page.evaluate(measure, indentStarts, 'body', 'p'), 7.2 * 96 / 72, 1000);
  await page.screenshot({ path: path.join(work, 'indents-html.png'), fullPage: true });
  await page.close();

  // The viewer, at the size it chooses for the window: a point is a twelfth of it.
  const viewer = await browser.newPage();
  await viewer.setViewport({ width: 1000, height: 900 });
  viewer.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await openInViewer(viewer, document);
  const sheet = () => viewer.evaluate(() => {
    const box = document.getElementById('sheet').getBoundingClientRect();
    const first = document.querySelector('#sheet .line:not(.page-break)').getBoundingClientRect();
    return { top: box.top, text: first.top - box.top };
  });
  const shown = await viewer.evaluate(measure, starts, '#sheet', '.line');
  const before = await sheet();
  await viewer.screenshot({ path: path.join(work, 'layout-viewer.png') });
  const pages = await viewer.evaluate(() => window.qawViewer.pages());
  checkModel('viewer', shown, shown.fontSize / 12, shown.page.width / 85);
  // The next page starts with its break: the sheet stays where it was, its first text one
  // line lower.
  await viewer.evaluate(() => window.qawViewer.show(2));
  const after = await sheet();
  near('viewer: the sheet stays put on a page that starts with a break', after.top, before.top, 0.5);
  near('viewer: that page\'s text starts one line down', after.text - before.text, shown.fontSize, 0.5);
  console.log(`viewer: ${pages} pages, font ${shown.fontSize}px; on the page that starts with a ` +
    `break the sheet moved ${(after.top - before.top).toFixed(2)}px, its text ` +
    `${(after.text - before.text).toFixed(2)}px lower`);
  await viewer.screenshot({ path: path.join(work, 'layout-viewer-2.png') });
  await openInViewer(viewer, indentsDocument);
  const indents = await viewer.evaluate(measure, indentStarts, '#sheet', '.line');
  checkIndents('viewer', indents, indents.page.width / 85, 1000);
  await viewer.screenshot({ path: path.join(work, 'indents-viewer.png') });
  await viewer.close();
} finally {
  await browser.close();
}
console.log(`layout in Chromium: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
