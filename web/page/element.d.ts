// The types of the package's viewer module (page/element.js).

import type { QawDocument, Verdict } from '../core/index.js';

export interface Viewer {
  open(bytes: Uint8Array | ArrayBuffer, options?: { shown?: () => void; name?: string }):
    Promise<{ pages: number; damaged: boolean; verdict: Verdict }>;
  show(page: number): number;
  text(): string;
  find(query: string): { matches: number; page: number };
  findNext(): { matches: number; page: number };
  findPrevious(): { matches: number; page: number };
  pages(): number;
  page(): number;
  bytesRead(): number;
  selectedText(): string | null;
  preparePrint(): number;
  document(): QawDocument | null;
  /** A download as its button gives it, made by qaw's own writers. */
  download(kind: 'text' | 'html' | 'odt' | 'salvaged' | 'salvaged-text' | 'salvaged-odt'):
    Promise<{ bytes: Uint8Array; name: string; type: string }>;
}

/** `drawing: 'elements'` draws every page's runs as elements, never painting a page of many
 *  styled runs on a canvas. */
export function mountViewer(element: Element,
  options?: { shadow?: boolean; events?: EventTarget; drawing?: 'elements' }): Viewer;

export function defineViewer(name?: string): CustomElementConstructor;
