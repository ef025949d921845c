// qawfilter: Q&A Write documents read by the module, built to WebAssembly, in Node and in
// browsers. open(bytes) gives a document: its text, paragraphs, pages and matches;
// writeOdt(bytes, name) the document as qaw convert writes it in ODT.
export { openDocument as open, QawDocument, QawError } from './document.js';
export { setWasmSource } from './module.js';
export { setOdtSource, writeOdt } from './odt.js';
