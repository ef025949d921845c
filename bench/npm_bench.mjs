// The npm package's open in Node: a document opened and read through (as open does) from
// its bytes, medians of RUNS, against reading the same bytes as text in the same process.
// Usage: node npm_bench.mjs PACKAGE_DIR RUNS LABEL=FILE...
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [packageDir, runsText, ...documents] = process.argv.slice(2);
const runs = Number(runsText);
const { open } = await import(pathToFileURL(path.resolve(packageDir, 'core/index.js')).href);
const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
for (const entry of documents) {
  const [label, file] = entry.split('=');
  const bytes = readFileSync(file);
  const times = [];
  const decodes = [];
  let first = 0;
  for (let i = 0; i < runs + 1; i++) {
    const start = performance.now();
    const doc = await open(bytes);
    const took = performance.now() - start;
    if (doc.paragraphCount === 0) throw new Error(`${file}: no paragraphs`);
    // The first open compiles the module: counted apart.
    if (i === 0) first = took;
    else times.push(took);
    const decodeStart = performance.now();
    new TextDecoder('latin1').decode(bytes);
    decodes.push(performance.now() - decodeStart);
  }
  const value = median(times);
  const reference = median(decodes);
  console.log(`${label.padEnd(24)} ${'Node: open, read through'.padEnd(30)} ` +
    `${value.toFixed(2).padStart(6)} ms ${Math.max(...times).toFixed(2).padStart(6)} ms ` +
    `${reference.toFixed(2).padStart(7)} ms ${(value / reference).toFixed(1).padStart(6)}x` +
    `   (the first, compiling the module: ${first.toFixed(2)} ms)`);
}
