// The viewer in headless Chromium, timed with performance.now() inside the page, each time
// until the page that shows the result is laid out and painted (its frame's work on the
// page's thread done: style, layout, paint and the hand-over to the compositor): open to the
// first page painted, warm (the document opened again in the same page) and cold (the first
// open in a freshly loaded page); the whole document read through; and page turns, every
// page forward (every k-th of a long document, MAX_FORWARD in all) and jumps all over, after
// it is read through, each turn the median of RUNS (the slowest of them is the "max" of page
// turns). Each against a reference taken in the same page: decoding the document's bytes as
// text, and showing the same page's text in a plain <pre>, timed to its frame the same way.
// Frames are not held to the display's rate, so that a turn never waits for one.
// Usage: node viewer_bench.mjs PAGE RUNS LABEL=FILE[=QUERY]... (QUERY: the page's, such as
// draw=elements)
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from '../tests/browser/launch.mjs';

const [pagePath, runsText, ...documents] = process.argv.slice(2);
const runs = Number(runsText);
const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const MAX_FORWARD = 600;
const browser = await launchBrowser(['--disable-frame-rate-limit']);
async function freshPage(bytes, query) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  await page.goto(pathToFileURL(pagePath).href + (query ? `?${query}` : ''));
  await page.evaluate(PAINTED);
  await page.evaluate((b64) => {
    const binary = atob(b64);
    window.benchBytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) window.benchBytes[i] = binary.charCodeAt(i);
  }, bytes.toString('base64'));
  return page;
}
// In the page: resolves once the frame after the work of `act` (called at its start) is
// painted, with the time from the start of that work. The frames before it are given a few
// milliseconds to be drawn first (as between two turns of a reader), so that a turn does not
// wait for the last one's drawing.
const PAINTED = `window.benchPainted = (act) => new Promise((resolve) => {
  setTimeout(() => requestAnimationFrame(() => {
    const start = performance.now();
    act();
    // A task queued in the frame runs once the frame's rendering is done.
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve(performance.now() - start);
    channel.port2.postMessage(0);
  }), 5);
});`;
// One open: [to the first page painted, to the document read through]. The open starts in
// a frame of its own, as after a click; the first page is painted in the first frame that
// comes once shown() has been called.
const openOnce = (page) => page.evaluate(async () => {
  await new Promise(requestAnimationFrame);
  const start = performance.now();
  let painted;
  const first = new Promise((resolve) => { painted = resolve; });
  const all = await window.qawViewer.open(window.benchBytes, {
    shown: () => requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => painted(performance.now() - start);
      channel.port2.postMessage(0);
    }),
  }).then(() => performance.now() - start);
  return [await first, all];
});

try {
  console.log(`${'document'.padEnd(24)} ${'measure'.padEnd(30)} ${'median'.padStart(9)} ` +
    `${'max'.padStart(9)} ${'reference'.padStart(10)} ${'ratio'.padStart(7)}`);
  for (const entry of documents) {
    const [label, file, ...query] = entry.split('=');
    // Medians of RUNS; "max" is the slowest run (of turns: the slowest turn's median).
    const bytes = readFileSync(file);
    const cold = [];
    for (let i = 0; i < runs; i++) {
      const page = await freshPage(bytes, query.join('='));
      cold.push((await openOnce(page))[0]);
      await page.close();
    }
    const page = await freshPage(bytes, query.join('='));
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
    // Every page forward (every k-th when there are many), then pages all over the document
    // in an order that jumps about, RUNS times (a page's evaluation each, to stay within
    // the protocol's time limit); each turn's time is the median of its runs.
    const pages = await page.evaluate(() => window.qawViewer.pages());
    const order = [];
    for (let n = 1; n <= pages; n += Math.ceil(pages / MAX_FORWARD)) order.push(n);
    for (let i = 0; i < 40; i++) order.push(1 + Math.floor(((i * 7919) % 40) / 40 * pages));
    order.push(pages, 1, Math.ceil(pages / 2));
    const turns = { pages, times: order.map(() => []), plains: order.map(() => []) };
    for (let run = 0; run < runs; run++) {
      const [times, plains] = await page.evaluate(async (numbers) => {
        const pre = document.createElement('pre');
        document.body.appendChild(pre);
        const ours = [];
        const plain = [];
        for (const n of numbers) {
          ours.push(await window.benchPainted(() => window.qawViewer.show(n)));
          const text = window.qawViewer.text();
          plain.push(await window.benchPainted(() => { pre.textContent = text; }));
        }
        pre.remove();
        return [ours, plain];
      }, order);
      times.forEach((t, i) => turns.times[i].push(t));
      plains.forEach((t, i) => turns.plains[i].push(t));
    }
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
