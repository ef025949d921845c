// The one model of a paragraph's format, measured where readers see it: qaw's HTML and the
// viewer in Chromium, boxes in points. Lines stand one slot of their spacing apart with the
// text at the slot's top (a double-spaced paragraph starts right under the one before),
// raised and lowered text stays within its line's own text, and a page break takes one line
// with its rule across the page, the text after it at the paragraph's left indent.
// Usage: node layout.mjs QAW LAYOUT_DOCUMENT VIEWER_PAGE WORK_DIR
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from './launch.mjs';

const [qaw, document, viewerPage, work] = process.argv.slice(2);
if (!qaw || !document || !work) {
  throw new Error('usage: node layout.mjs QAW LAYOUT_DOCUMENT VIEWER_PAGE WORK_DIR');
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
          const box = { top: r.top, bottom: r.bottom, left: r.left, size };
          const name = node.parentElement.className.match(/\b(sup|sub)\b/)?.[1];
          if (name) {
            scripts[name] = box;
            continue;
          }
          const line = lines.find((l) => Math.abs(l.top - box.top) < 1);
          if (line) line.left = Math.min(line.left, box.left);
          else lines.push(box);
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

const starts = ['Single:', 'Double:', 'Scripts:', 'Indented:'];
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
  await page.close();

  // The viewer, at the size it chooses for the window: a point is a twelfth of it.
  const viewer = await browser.newPage();
  await viewer.setViewport({ width: 1000, height: 900 });
  viewer.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await viewer.goto(pathToFileURL(viewerPage).href);
  await viewer.waitForFunction(() => window.qawViewer);
  await viewer.evaluate(async (b64) => {
    const binary = atob(b64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    await window.qawViewer.open(bytes);
    window.qawViewer.show(1);
  }, readFileSync(document).toString('base64'));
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
  await viewer.close();
} finally {
  await browser.close();
}
console.log(`layout in Chromium: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
