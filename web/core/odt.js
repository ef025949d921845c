// The document as qaw convert writes it in ODT, by qaw's own ODT writer: the ODT part, a
// WebAssembly module of its own that is loaded the first time it is asked for, so that the
// viewer's module stays small without it. Each document gets an instance of its own.
import { DOWNLOAD } from './numbers.js';
import { QawError, writeDownload } from './document.js';
import { instantiateWith, readBeside } from './module.js';

let odtSource = defaultOdtSource;
let odtPart = null;

// Where the part comes from: a function that returns (or promises) { create, bytes }, its
// glue's factory and its WebAssembly. The package holds it as qaw-odt.js and qaw-odt.wasm;
// the self-contained page loads qaw-viewer-odt.js from beside it.
export function setOdtSource(fn) {
  odtSource = fn;
  odtPart = null;
}

async function defaultOdtSource() {
  const { default: create } = await import('./qaw-odt.js');
  return { create, bytes: await readBeside('./qaw-odt.wasm') };
}

function loadPart() {
  odtPart ??= Promise.resolve().then(odtSource).then(async ({ create, bytes }) =>
    ({ create, module: await WebAssembly.compile(bytes) }));
  odtPart.catch(() => {
    odtPart = null;
  });
  return odtPart;
}

// qaw convert --to odt of the document of `bytes`, titled by the file's `name` as qaw titles
// it: a promise of its bytes, or of a QawError ('download') with the reason.
export async function writeOdt(bytes, name = '') {
  const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  let loaded;
  try {
    loaded = await loadPart();
  } catch (error) {
    throw new QawError('download', `the ODT writer could not be loaded: ${error.message}`);
  }
  const module = await instantiateWith(loaded.create, loaded.module);
  const at = module._qaw_view_reserve(data.length);
  if (at === 0) throw new QawError('memory', 'there is not enough memory for this file');
  module.HEAPU8.set(data, at);
  return writeDownload(module, at, data.length, DOWNLOAD.kDownloadOdt, name);
}
