// The viewer in headless Chromium, timed with performance.now() inside the page: open to the
// first page shown (laid out by the browser), and page turns spread over the whole document,
// each against a reference taken in the same page: decoding the document's bytes as text,
// and showing the same page's text in a plain <pre>.
// Usage: node viewer_bench.mjs PAGE RUNS LABEL=FILE...
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from '../tests/browser/launch.mjs';

const [pagePath, runsText, ...documents] = process.argv.slice(2);
const runs = Number(runsText);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  await page.goto(pathToFileURL(pagePath).href);
  console.log(`${'document'.padEnd(24)} ${'measure'.padEnd(26)} ${'median'.padStart(9)} ` +
    `${'max'.padStart(9)} ${'reference'.padStart(10)} ${'ratio'.padStart(7)}`);
  for (const entry of documents) {
    const [label, file] = entry.split('=');
    const bytes = readFileSync(file);
    await page.evaluate((b64) => {
      const binary = atob(b64);
      window.benchBytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i++) window.benchBytes[i] = binary.charCodeAt(i);
    }, bytes.toString('base64'));
    const result = await page.evaluate(async (count) => {
      const median = (v) => {
        const s = [...v].sort((a, b) => a - b);
        return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
      };
      const sheet = document.getElementById('sheet');
      const opens = [];
      const decodes = [];
      let pages = 0;
      for (let i = 0; i < count; i++) {
        const start = performance.now();
        pages = (await window.qawViewer.open(window.benchBytes)).pages;
        sheet.getBoundingClientRect();
        opens.push(performance.now() - start);
        const decodeStart = performance.now();
        new TextDecoder('latin1').decode(window.benchBytes).length;
        decodes.push(performance.now() - decodeStart);
      }
      // Pages all over the document, the last among them, in an order that jumps about.
      const order = [];
      for (let i = 0; i < 40; i++) order.push(1 + Math.floor(((i * 7919) % 40) / 40 * pages));
      order.push(pages, 1, Math.ceil(pages / 2));
      const turns = [];
      const plains = [];
      const pre = document.createElement('pre');
      document.body.appendChild(pre);
      for (const n of order) {
        const start = performance.now();
        window.qawViewer.show(n);
        sheet.getBoundingClientRect();
        turns.push(performance.now() - start);
        const text = window.qawViewer.text();
        const plainStart = performance.now();
        pre.textContent = text;
        pre.getBoundingClientRect();
        plains.push(performance.now() - plainStart);
      }
      pre.remove();
      return {
        pages,
        open: [median(opens), Math.max(...opens), median(decodes)],
        turn: [median(turns), Math.max(...turns), median(plains)],
      };
    }, runs);
    const row = (what, [value, max, reference]) => console.log(
      `${label.padEnd(24)} ${what.padEnd(26)} ${value.toFixed(2).padStart(6)} ms ` +
      `${max.toFixed(2).padStart(6)} ms ${reference.toFixed(2).padStart(7)} ms ` +
      `${(value / reference).toFixed(1).padStart(6)}x`);
    row(`open to first page`, result.open);
    row(`page turn (${result.pages} pages)`, result.turn);
  }
} finally {
  await browser.close();
}
