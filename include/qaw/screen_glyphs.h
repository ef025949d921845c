/*
 * The glyphs the screen showed for the control bytes of IBM code page 437.
 *
 * Routine 1 hands the host one byte of text in the document's 8-bit code page, by default
 * IBM code page 437. On the screens the documents were written on, that page showed bytes
 * 0x01 to 0x1F and 0x7F not as control codes but as glyphs (☺ ☻ ♥ ... ¶ § ... ⌂), and the
 * project's hosts show them so: QAW_SCREEN_GLYPHS[byte] for 0x01 to 0x1F, and
 * QAW_SCREEN_GLYPH_DELETE for 0x7F. Byte 0x00 shows no glyph (its entry is 0). Bytes 0x20
 * to 0x7E are ASCII, and 0x80 to 0xFF are as iconv maps its "IBM437". Under any other code
 * page the control bytes carry no glyph.
 *
 * The values are Unicode code points. Plain constants: usable from C99 and C++ alike, with
 * no module to link.
 */
#ifndef QAW_SCREEN_GLYPHS_H
#define QAW_SCREEN_GLYPHS_H

#include <stdint.h>

enum QawScreenGlyph {
    QAW_SCREEN_GLYPH_COUNT = 0x20,    /* entries of QAW_SCREEN_GLYPHS: bytes 0x00 to 0x1F */
    QAW_SCREEN_GLYPH_DELETE = 0x2302, /* ⌂, the glyph for byte 0x7F */
};

static const uint32_t QAW_SCREEN_GLYPHS[QAW_SCREEN_GLYPH_COUNT] = {
    0,      /* 0x00: none */
    0x263A, /* ☺ */
    0x263B, /* ☻ */
    0x2665, /* ♥ */
    0x2666, /* ♦ */
    0x2663, /* ♣ */
    0x2660, /* ♠ */
    0x2022, /* • */
    0x25D8, /* ◘ */
    0x25CB, /* ○ */
    0x25D9, /* ◙ */
    0x2642, /* ♂ */
    0x2640, /* ♀ */
    0x266A, /* ♪ */
    0x266B, /* ♫ */
    0x263C, /* ☼ */
    0x25BA, /* ► 0x10 */
    0x25C4, /* ◄ */
    0x2195, /* ↕ */
    0x203C, /* ‼ */
    0x00B6, /* ¶ */
    0x00A7, /* § */
    0x25AC, /* ▬ */
    0x21A8, /* ↨ */
    0x2191, /* ↑ */
    0x2193, /* ↓ */
    0x2192, /* → */
    0x2190, /* ← */
    0x221F, /* ∟ */
    0x2194, /* ↔ */
    0x25B2, /* ▲ */
    0x25BC, /* ▼ */
};

#endif /* QAW_SCREEN_GLYPHS_H */
