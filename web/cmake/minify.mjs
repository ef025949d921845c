// Minifies one of the page's scripts with Debian's terser (found through NODE_PATH, as the
// Emscripten build finds its acorn): comments and white space go, local names shorten.
// Every string is in single quotes, so that a placeholder can still take the
// WebAssembly's literal (wasm_literal.mjs) after. Usage: node minify.mjs IN OUT module|script
// (a module script's own top-level names are its own to shorten; a classic script's are
// the page's globals and stay).
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const [input, output, kind] = process.argv.slice(2);
if (kind !== 'module' && kind !== 'script') {
  throw new Error(`minify.mjs: module or script, not ${kind}`);
}
const { minify } = createRequire(import.meta.url)('terser');
const result = await minify(readFileSync(input, 'utf8'), {
  ecma: 2020,
  module: kind === 'module',
  compress: { passes: 2 },
  mangle: true,
  format: { comments: false, quote_style: 1 },
});
writeFileSync(output, result.code, 'utf8');
