// The self-contained page: the module's bytes are inline, and the viewer is the page. The ODT
// part is a script beside it, qaw-viewer-odt.js, loaded when a document is first asked for
// as ODT: a script element loads from file:// where fetch does not.
import { compileModule, setWasmSource } from '../core/module.js';
import { setOdtSource } from '../core/odt.js';
import { mountViewer } from './mount.js';

const WASM = '@QAW_WASM@';
const ODT_PART = 'qaw-viewer-odt.js';

// One character a byte (wasm_literal.mjs).
function bytesOf(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

setWasmSource(() => bytesOf(WASM));
setOdtSource(() => new Promise((resolve, reject) => {
  const script = document.createElement('script');
  script.src = ODT_PART;
  script.onload = () => {
    const part = window.qawViewerOdt;
    if (part) resolve({ create: part.create, bytes: bytesOf(part.wasm) });
    else reject(new Error(`${ODT_PART} is not the viewer's ODT part`));
  };
  script.onerror = () => reject(new Error(`${ODT_PART} is not beside this page`));
  document.head.append(script);
}));

// Compiled while the page loads, so that the first document opens without waiting for it.
compileModule();
// qaw-viewer.html?draw=elements draws every page as elements, never on a canvas.
const drawing = new URLSearchParams(window.location.search).get('draw') ?? undefined;
window.qawViewer = mountViewer(document.body, { shadow: false, events: document, drawing });
