// Writes a WebAssembly file as the body of a JavaScript string literal in single quotes, one
// character for each byte (U+0000 to U+00FF), escaped only where a script in an HTML page
// needs it: gzip finds the module's repeats in it as in the bytes themselves, where base64
// hid them and cost the page a quarter more. Usage: node wasm_literal.mjs IN.wasm OUT.
import { readFileSync, writeFileSync } from 'node:fs';

const ESCAPES = { 0x00: '\\x00', 0x0a: '\\n', 0x0d: '\\r', 0x27: "\\'", 0x3c: '\\x3c', 0x5c: '\\\\' };
const [input, output] = process.argv.slice(2);
let text = '';
for (const byte of readFileSync(input)) text += ESCAPES[byte] ?? String.fromCharCode(byte);
writeFileSync(output, text, 'utf8');
