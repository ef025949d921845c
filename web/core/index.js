// qawfilter: Q&A Write documents read by the module, built to WebAssembly, in Node and in
// browsers. open(bytes) gives a document: its text, paragraphs, pages and matches.
export { openDocument as open, QawDocument, QawError } from './document.js';
export { setWasmSource } from './module.js';
