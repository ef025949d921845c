// The viewer in headless Chromium, timed with performance.now() inside the page: open to the
// first page shown (laid out by the browser), warm (the document opened again in the same
// page) and cold (the first open in a freshly loaded page); the whole document read through;
// and page turns, every page forward and jumps all over, after it is read through, each turn
// the median of RUNS (the slowest of them is the "max" of page turns). Each
// against a reference taken in the same page: decoding the document's bytes as text, and
// showing the same page's text in a plain <pre>.
// Usage: node viewer_bench.mjs PAGE RUNS LABEL=FILE...
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from '../tests/browser/launch.mjs';

const [pagePath, runsText, ...documents] = process.argv.slice(2);
const runs = Number(runsText);
const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const browser = await launchBrowser();
async function freshPage(bytes) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  await page.goto(pathToFileURL(pagePath).href);
  await page.evaluate((b64) => {
    const binary = atob(b64);
    window.benchBytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) window.benchBytes[i] = binary.charCodeAt(i);
  }, bytes.toString('base64'));
  return page;
}
// One open: [to the first page shown, to the document read through].
const openOnce = (page) => page.evaluate(async () => {
  const sheet = document.getElementById('sheet');
  const start = performance.now();
  let first = 0;
  await window.qawViewer.open(window.benchBytes, {
    shown: () => {
      sheet.getBoundingClientRect();
      first = performance.now() - start;
    },
  });
  return [first, performance.now() - start];
});

try {
  console.log(`${'document'.padEnd(24)} ${'measure'.padEnd(30)} ${'median'.padStart(9)} ` +
    `${'max'.padStart(9)} ${'reference'.padStart(10)} ${'ratio'.padStart(7)}`);
  for (const entry of documents) {
    const [label, file] = entry.split('=');
    // Medians of RUNS; "max" is the slowest run (of turns: the slowest turn's median).
    const bytes = readFileSync(file);
    const cold = [];
    for (let i = 0; i < runs; i++) {
      const page = await freshPage(bytes);
      cold.push((await openOnce(page))[0]);
      await page.close();
    }
    const page = await freshPage(bytes);
    const warm = [];
    const through = [];
    for (let i = 0; i < runs + 1; i++) {
      const [first, all] = await openOnce(page);
      // The first open in this page is a cold one, counted above.
      if (i === 0) continue;
      warm.push(first);
      through.push(all);
    }
    const decode = await page.evaluate((count) => {
      const times = [];
      for (let i = 0; i < count; i++) {
        const start = performance.now();
        new TextDecoder('latin1').decode(window.benchBytes).length;
        times.push(performance.now() - start);
      }
      return times;
    }, runs);
    const turns = await page.evaluate((count) => {
      const sheet = document.getElementById('sheet');
      const pages = window.qawViewer.pages();
      // Every page forward, then pages all over the document in an order that jumps about,
      // `count` times; each turn's time is the median of its runs.
      const order = [];
      for (let n = 1; n <= pages; n++) order.push(n);
      for (let i = 0; i < 40; i++) order.push(1 + Math.floor(((i * 7919) % 40) / 40 * pages));
      order.push(pages, 1, Math.ceil(pages / 2));
      const times = order.map(() => []);
      const plains = order.map(() => []);
      const pre = document.createElement('pre');
      document.body.appendChild(pre);
      for (let run = 0; run < count; run++) {
        order.forEach((n, i) => {
          const start = performance.now();
          window.qawViewer.show(n);
          sheet.getBoundingClientRect();
          times[i].push(performance.now() - start);
          const text = window.qawViewer.text();
          const plainStart = performance.now();
          pre.textContent = text;
          pre.getBoundingClientRect();
          plains[i].push(performance.now() - plainStart);
        });
      }
      pre.remove();
      return { pages, times, plains };
    }, runs);
    await page.close();
    const row = (what, values, reference) => {
      const value = median(values);
      console.log(`${label.padEnd(24)} ${what.padEnd(30)} ${value.toFixed(2).padStart(6)} ms ` +
        `${Math.max(...values).toFixed(2).padStart(6)} ms ${reference.toFixed(2).padStart(7)} ms ` +
        // A reference below the clock's step has no ratio.
        `${(reference > 0 ? `${(value / reference).toFixed(1)}x` : '-').padStart(7)}`);
    };
    row('open to first page, warm', warm, median(decode));
    row('open to first page, cold', cold, median(decode));
    row('open, read through', through, median(decode));
    const turnTimes = turns.times.map(median);
    row(`page turn (${turns.pages} pages, ${turnTimes.length})`, turnTimes,
      median(turns.plains.map(median)));
  }
} finally {
  await browser.close();
}
