// The self-contained page: the module's bytes are inline, and the viewer is the page.
import { compileModule, setWasmSource } from '../core/module.js';
import { mountViewer } from './mount.js';

const WASM = '@QAW_WASM@';

setWasmSource(() => {
  const binary = atob(WASM);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
});

// Compiled while the page loads, so that the first document opens without waiting for it.
compileModule();
window.qawViewer = mountViewer(document.body, { shadow: false, events: document });
