// The WebAssembly module, compiled once and given a fresh instance for every document, so
// that documents opened one after another keep their own places.
import createQawModule from './qaw-module.js';

let source = defaultSource;
let compiled = null;

// Where the module's bytes come from: a function that returns them (or a promise of them).
// The package reads its own file; the self-contained page holds them inline.
export function setWasmSource(fn) {
  source = fn;
  compiled = null;
}

function defaultSource() {
  return readBeside('./qaw-module.wasm');
}

// A file of the package beside this one, in Node and in browsers.
export async function readBeside(name) {
  const url = new URL(name, import.meta.url);
  if (typeof process !== 'undefined' && process.versions?.node) {
    const { readFile } = await import('node:fs/promises');
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`cannot load ${url}: ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

export function compileModule() {
  compiled ??= Promise.resolve(source()).then((bytes) => WebAssembly.compile(bytes));
  compiled.catch(() => {
    compiled = null;
  });
  return compiled;
}

// A new instance of a compiled module by its glue's factory.
export function instantiateWith(create, module) {
  return new Promise((resolve, reject) => {
    create({
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(module, imports).then((instance) => done(instance, module), reject);
        return {};
      },
    }).then(resolve, reject);
  });
}

// A new instance of the module with the viewer's host, ready for one document.
export async function instantiate() {
  return instantiateWith(createQawModule, await compileModule());
}
