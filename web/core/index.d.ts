// The types of the package's main module (core/index.js).

export type Verdict = {
  kind: 'document' | 'damaged' | 'not-a-document';
  reason: string;
  record: number | null;
  offset: number | null;
  textBytes: number;
  warnings: string[];
};

export class QawError extends Error {
  reason: 'not-document' | 'damaged' | 'memory' | 'download';
  verdict: Verdict | null;
}

export interface Paragraph {
  /** Each cell's text: its glyph, 9 for a tab, 12 for a page break. */
  units: Uint16Array;
  /** Attribute bits of each cell: 1 bold, 2 underline, 4 italic, 8 superscript, 16 subscript, 32 strike. */
  attributes: Uint8Array;
  length: number;
  /** Closed by a paragraph end, not by the end of the document. */
  ended: boolean;
  /** Indents in twips. */
  left: number;
  right: number;
  first: number;
  alignment: number;
  /** Line spacing in twips. */
  spacing: number;
  text(): string;
}

export class QawDocument {
  readonly page: { width: number; left: number; right: number };
  readonly paragraphCount: number;
  readonly verdict: Verdict;
  text(): string;
  paragraphs(first?: number, count?: number): Paragraph[];
  pages(linesPerPage: number, columns?: number): { first: number; count: number }[];
  find(query: string): { paragraph: number; start: number; length: number }[];
  textBetween(from: { paragraph: number; cell: number }, to: { paragraph: number; cell: number }): string;
  bytesRead(): number;
  /**
   * What qaw writes of the document (numbers of viewer_status.h's Download: 0 text, 1 HTML,
   * 2 salvage's image, 3 that image's text), titled by the file's name as qaw titles it;
   * throws a QawError ('download') with the reason when it cannot be made.
   */
  download(which: number, name?: string): Uint8Array;
}

export function open(bytes: Uint8Array | ArrayBuffer): Promise<QawDocument>;
export function setWasmSource(source: () => Uint8Array | ArrayBuffer | Promise<Uint8Array | ArrayBuffer>): void;
/**
 * The document of bytes as qaw convert --to odt writes it, titled by the file's name as qaw
 * titles it, by the ODT part (core/qaw-odt.js and its WebAssembly), loaded the first time;
 * rejects with a QawError ('download') with the reason when it cannot be written.
 */
export function writeOdt(bytes: Uint8Array | ArrayBuffer, name?: string): Promise<Uint8Array>;
/** Where the ODT part comes from: its glue's factory and its WebAssembly. */
export function setOdtSource(source: () => { create: unknown; bytes: Uint8Array | ArrayBuffer } |
  Promise<{ create: unknown; bytes: Uint8Array | ArrayBuffer }>): void;
