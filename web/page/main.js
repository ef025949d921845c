// The self-contained page: the module's bytes are inline, and the viewer is the page.
import { compileModule, setWasmSource } from '../core/module.js';
import { mountViewer } from './mount.js';

const WASM = '@QAW_WASM@';

// One character a byte (wasm_literal.mjs).
setWasmSource(() => {
  const bytes = new Uint8Array(WASM.length);
  for (let i = 0; i < WASM.length; i++) bytes[i] = WASM.charCodeAt(i);
  return bytes;
});

// Compiled while the page loads, so that the first document opens without waiting for it.
compileModule();
window.qawViewer = mountViewer(document.body, { shadow: false, events: document });
