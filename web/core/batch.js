// Paragraphs from the batch: the words the host writes for the module's calls, turned into
// the cells of each paragraph and the format in force at its end.
import { EVENT, GLYPHS, MODULE, WORD } from './numbers.js';

// A cell's text: its character's glyph, or one of these for a tab and a page break.
export const TAB = 9;
export const PAGE_BREAK = 12;
export const SPACE = 0x20;
export const NEWLINE = 10;

export const GLYPH_UNITS = Uint16Array.from(GLYPHS, (c) => c.charCodeAt(0));
export const UTF16 = new TextDecoder('utf-16le');

// The attributes a cell carries, as bits, with the class the page gives each.
export const ATTRIBUTES = [
  { number: MODULE.ATTRIBUTE_BOLD, bit: 1, name: 'b' },
  { number: MODULE.ATTRIBUTE_UNDERLINE, bit: 2, name: 'u' },
  { number: MODULE.ATTRIBUTE_ITALIC, bit: 4, name: 'i' },
  { number: MODULE.ATTRIBUTE_SUPERSCRIPT, bit: 8, name: 'sup' },
  { number: MODULE.ATTRIBUTE_SUBSCRIPT, bit: 16, name: 'sub' },
  { number: MODULE.ATTRIBUTE_STRIKE, bit: 32, name: 's' },
];
const ATTRIBUTE_BIT = Object.fromEntries(ATTRIBUTES.map((a) => [a.number, a.bit]));

export const ALIGNMENT = {
  [MODULE.ALIGN_LEFT]: 'left', [MODULE.ALIGN_RIGHT]: 'right', [MODULE.ALIGN_CENTER]: 'center',
};

// The formatting state as the calls leave it; a paragraph takes the indents, alignment
// and spacing in force at its end, where the module sends the indents that changed.
export class Formatting {
  constructor() {
    this.attributes = 0;
    this.alignment = MODULE.ALIGN_LEFT;
    this.left = 0;
    this.right = 0;
    this.first = 0;
    this.spacing = MODULE.TWIPS_PER_LINE_STEP;
  }
}

// The cells of one paragraph, in buffers used again for every paragraph: readBatch's
// callback copies what it keeps (copy()), so that reading a document allocates little.
export class Paragraph {
  constructor() {
    this.units = new Uint16Array(257);      // each cell's text, and room for a newline
    this.attributes = new Uint8Array(256);  // attribute bits of each cell
    this.length = 0;
    this.ended = false;  // closed by a paragraph end (not by the end of the document)
    this.left = 0;       // indents in twips
    this.right = 0;
    this.first = 0;
    this.alignment = MODULE.ALIGN_LEFT;
    this.spacing = MODULE.TWIPS_PER_LINE_STEP;
  }
  // Room for `more` cells after the last.
  reserve(more) {
    const wanted = this.length + more;
    if (wanted <= this.attributes.length) return;
    const size = Math.max(this.attributes.length * 2, wanted);
    const units = new Uint16Array(size + 1);
    units.set(this.units);
    this.units = units;
    const bits = new Uint8Array(size);
    bits.set(this.attributes);
    this.attributes = bits;
  }
  push(unit, attributes) {
    this.reserve(1);
    this.units[this.length] = unit;
    this.attributes[this.length] = attributes;
    this.length += 1;
  }
  copy() {
    // Not through the constructor: its buffers would be made only to be dropped.
    const kept = Object.assign(Object.create(Paragraph.prototype), this);
    kept.units = this.units.slice(0, this.length + 1);
    kept.attributes = this.attributes.slice(0, this.length);
    return kept;
  }
  // The paragraph's text: \t for a tab, \f for a page break, \n for its end.
  textUnits() {
    this.units[this.length] = NEWLINE;
    return this.units.subarray(0, this.ended ? this.length + 1 : this.length);
  }
  text() {
    return UTF16.decode(this.textUnits());
  }
}

// Turns the words of a batch into paragraphs; `each` gets every finished one.
export function readBatch(words, count, formatting, each) {
  const paragraph = new Paragraph();
  const finish = (ended) => {
    paragraph.ended = ended;
    paragraph.left = formatting.left;
    paragraph.right = formatting.right;
    paragraph.first = formatting.first;
    paragraph.alignment = formatting.alignment;
    paragraph.spacing = formatting.spacing;
    each(paragraph);
    paragraph.length = 0;
  };
  for (let i = 0; i < count; i++) {
    const word = words[i];
    const kind = word >>> WORD.kKindShift;
    const operand = word & WORD.kOperandMask;
    switch (kind) {
      case EVENT.kCharacter: {
        // A run of characters, most of any batch, in a loop of its own.
        let end = i + 1;
        while (end < count && words[end] >>> WORD.kKindShift === EVENT.kCharacter) end += 1;
        paragraph.reserve(end - i);
        const { units, attributes } = paragraph;
        const bits = formatting.attributes;
        let n = paragraph.length;
        for (let k = i; k < end; k++) {
          units[n] = GLYPH_UNITS[words[k] & 0xff];
          attributes[n] = bits;
          n += 1;
        }
        paragraph.length = n;
        i = end - 1;
        break;
      }
      case EVENT.kTab:
        paragraph.push(TAB, formatting.attributes);
        break;
      case EVENT.kPageBreak:
        paragraph.push(PAGE_BREAK, formatting.attributes);
        break;
      case EVENT.kParagraphEnd:
        finish(true);
        break;
      case EVENT.kEnd:
        if (paragraph.length > 0) finish(false);
        break;
      case EVENT.kSpacing:
        formatting.spacing = operand;
        break;
      case EVENT.kAttribute: {
        const bit = ATTRIBUTE_BIT[operand & 0xff] || 0;
        formatting.attributes = operand & WORD.kAttributeOn ? formatting.attributes | bit
          : formatting.attributes & ~bit;
        break;
      }
      case EVENT.kAlignment:
        formatting.alignment = operand;
        break;
      case EVENT.kIndents:
        formatting.left = words[i + 1] | 0;
        formatting.right = words[i + 2] | 0;
        formatting.first = words[i + 3] | 0;
        i += 3;
        break;
      default:
        break;
    }
  }
}
