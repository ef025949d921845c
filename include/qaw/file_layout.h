/*
 * Where things lie in a "Q&A Write" document: the file layout as one table, the one test of
 * what begins as a document, and the little-endian readers of its fields.
 *
 * Header offsets are absolute. Index-entry fields count from the entry's first byte; the
 * entry of record n lies at QAW_INDEX_START + QAW_INDEX_ENTRY_SIZE x n (qawIndexEntryAt).
 * Layout-area fields count from its start S, the 32-bit wrapping sum of the two layout
 * offsets in the header (qawLayoutStart). A record's text lies at its entry's text offset
 * plus QAW_TEXT_BASE. Every multi-byte field is little-endian.
 *
 * What is not listed is read and discarded (bytes 0-1 and 4-26, and the first two bytes of
 * each index entry) or not read at all (bytes 35-37, and the layout area's other bytes), and
 * may hold anything: a document is recognised by its signature alone.
 *
 * Plain constants and static inline functions: usable from C99 and C++ alike, with no
 * module to link.
 */
#ifndef QAW_FILE_LAYOUT_H
#define QAW_FILE_LAYOUT_H

#include <stddef.h>
#include <stdint.h>

/* One enumeration, so that C++ may add its offsets to one another. */
enum QawFileLayout {
    /* The header. */
    QAW_SIGNATURE = 2,           /* two bytes: QAW_SIGNATURE_FIRST, QAW_SIGNATURE_SECOND */
    QAW_SIGNATURE_FIRST = 0x57,  /* 'W' */
    QAW_SIGNATURE_SECOND = 0x50, /* 'P' */
    QAW_DOCUMENT_HEAD_SIZE = 4,  /* the bytes qawBeginsAsDocument looks at */
    QAW_LAYOUT_OFFSET_A = 27,    /* u32, first addend of S */
    QAW_LAYOUT_OFFSET_B = 31,    /* u32, second addend of S */
    QAW_HEADER_SIZE = 38,
    QAW_INDEX_START = 38, /* record 0's index entry */
    QAW_TEXT_BASE = 38,   /* text offsets count from here */

    /* One index entry. */
    QAW_INDEX_ENTRY_SIZE = 11,
    QAW_INDEX_ENTRY_LEFT_INDENT = 2,  /* s8, columns */
    QAW_INDEX_ENTRY_RIGHT_INDENT = 3, /* s8, columns */
    QAW_INDEX_ENTRY_TEXT_LENGTH = 4,  /* u16 */
    QAW_INDEX_ENTRY_TEXT_OFFSET = 6,  /* u32, from QAW_TEXT_BASE */
    QAW_INDEX_ENTRY_FLAGS = 10,       /* u8, attributes on where the record starts */
    /* A reader holds the entries of one window of this many records, the window of record n
     * starting at the multiple of it at or below n, and seeks to the window's first text when
     * it loads one: texts need only follow one another within a window. */
    QAW_INDEX_WINDOW = 50,

    /* The layout area, from S. Its first four bytes are never read. */
    QAW_LAYOUT_PAGE_WIDTH = 4,     /* s16, raw */
    QAW_LAYOUT_LEFT_MARGIN = 6,    /* s16, raw */
    QAW_LAYOUT_RIGHT_MARGIN = 8,   /* s16, raw */
    QAW_LAYOUT_SCALE = 26,         /* s16, thousandths applied to the three raw values */
    QAW_LAYOUT_WORD = 339,         /* u16, read and not used */
    QAW_LAYOUT_START_RECORD = 341, /* s16 */
    QAW_LAYOUT_RECORD_COUNT = 343, /* u32, of which readers count the low 16 bits, signed */
    QAW_LAYOUT_AREA_SIZE = 347,

    /* Limits: record numbers and text lengths are signed 16-bit counts. */
    QAW_MAX_RECORDS = 32767,
    QAW_MAX_TEXT_LENGTH = 32767
};

/* The little-endian fields, from their first byte. */
static inline uint16_t qawRead16(const unsigned char *at) {
    return (uint16_t)(at[0] | (at[1] << 8));
}

static inline uint32_t qawRead32(const unsigned char *at) {
    return (uint32_t)at[0] | ((uint32_t)at[1] << 8) | ((uint32_t)at[2] << 16) |
           ((uint32_t)at[3] << 24);
}

/* Whether the length bytes at head begin as a document: the signature at bytes 2 and 3.
 * This is the only test; the bytes before and after it may hold anything. */
static inline int qawBeginsAsDocument(const unsigned char *head, size_t length) {
    return length >= QAW_DOCUMENT_HEAD_SIZE && head[QAW_SIGNATURE] == QAW_SIGNATURE_FIRST &&
           head[QAW_SIGNATURE + 1] == QAW_SIGNATURE_SECOND;
}

/* What a host says of a file that does not begin as a document or that the module refuses to
 * open; a reason may follow it after ": ". */
#define QAW_NOT_A_DOCUMENT "not a Q&A Write document"

/* S, from a header of at least QAW_HEADER_SIZE bytes: a 32-bit sum that wraps. */
static inline uint32_t qawLayoutStart(const unsigned char *header) {
    return (uint32_t)(qawRead32(header + QAW_LAYOUT_OFFSET_A) +
                      qawRead32(header + QAW_LAYOUT_OFFSET_B));
}

/* The file offset of record's index entry. */
static inline uint32_t qawIndexEntryAt(uint32_t record) {
    return (uint32_t)QAW_INDEX_START + (uint32_t)QAW_INDEX_ENTRY_SIZE * record;
}

/* A raw page width or margin in columns: raw x scale / 1000, formed in 32 bits, truncated
 * toward zero, and kept to its low 16 bits as a signed value. */
static inline int16_t qawScaledColumns(int16_t raw, int16_t scale) {
    return (int16_t)(((int32_t)raw * scale) / 1000);
}

#endif /* QAW_FILE_LAYOUT_H */
