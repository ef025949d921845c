/*
 * qawfilter: a document filter for "Q&A Write" word-processor documents.
 *
 * The module (libqawfilter.so) is loaded by a host, recognises a document by its signature,
 * reads its layout and record index, and replays its text as calls of output routines that
 * the host installs by number. The host can stop the replay at any paragraph end, keep a
 * 24-byte save record and a position, and resume there later.
 *
 * Invariants of the module:
 *   - no global mutable state; every document lives in its own two blocks;
 *   - exactly two allocations per document (state block, stream block), both zero-filled;
 *   - the document is only ever read, through the host file's read, seek and tell;
 *   - one thread at a time per document; different documents may be read in parallel.
 *
 * THE LIFE OF A DOCUMENT, in call order
 *
 *   1. VwGetRtns(table, version) fills the host's entry table; VwGetInfo(dst, selector)
 *      answers questions about the module. Both may be called from any thread at any time.
 *   2. proc = VwAllocProc()                       zero-filled state block, or NULL.
 *   3. VwLocalUp(&hostFile, &stream, proc)        stream block over the host file (NULL when
 *                                                 memory is short); resets every routine slot
 *                                                 to the shared no-op.
 *   4. VwSetUser(u1, u2, proc); VwSetSoRtn(n, fn, proc) for each routine the host wants.
 *      Install after step 3 (which resets the slots) and before step 5 (which already calls
 *      routine 99).
 *   5. VwStreamOpen(stream, 0, 0, &openInfo, proc) checks the signature and positions on the
 *      start record: 0 open, -1 not a document this filter reads. VwStreamSection announces
 *      the document's single section (routine 18).
 *   6. VwStreamRead(stream, proc) announces the whole formatting state, then replays text
 *      until routine 5 answers 1 at a paragraph end, or the document ends (routine 5 with
 *      (2, 0)); 0 on both, -1 when the next record cannot be positioned or the data ends
 *      inside a record. After a stop the host may keep the place (see RESUMING).
 *   7. VwLocalDown(stream, &hostFile) releases the stream block and gives the host file
 *      back; VwFreeProc(proc) releases the state block.
 *
 * RESUMING
 *
 *   Right after a VwStreamRead that returned, take both halves of the place:
 *       VwStreamTell(stream, &position);  VwGetData(save, proc);
 *   To go back: put the position into the save record's first four bytes (little-endian,
 *   QAW_SAVE_RESUME_POSITION), then
 *       VwSetData(save, proc);  VwStreamSeek(stream, proc);  VwStreamRead(stream, proc);
 *   The stream block passed to VwStreamSeek may be a new one over the same file (after
 *   VwLocalDown and VwLocalUp; reinstall the routines then). After a stop inside a record the
 *   next VwStreamRead must be preceded by VwStreamSeek; after a stop at a record's end, or at
 *   the end of the document, VwStreamRead may be called again directly.
 *   A resumed read gives the same characters and formatting as an uninterrupted one: the
 *   attribute state restored with the save record is kept, and the first paragraph of every
 *   record takes that record's columns whichever way it was reached.
 *
 * AFTER A FAILURE
 *
 *   A failure never damages a block: whatever failed, VwLocalDown and VwFreeProc release
 *   what was made, and VwGetInfo, VwGetRtns, VwSetUser and VwSetSoRtn stay usable.
 *   - VwAllocProc gave NULL: nothing was allocated; try again later, or give up.
 *   - VwLocalUp stored a NULL stream: the block's routines were reset all the same; call
 *     VwLocalUp again, or VwFreeProc(proc). VwLocalDown(NULL, &file) does nothing.
 *   - VwStreamOpen gave -1: not a document this module reads, or cut short. The blocks stay
 *     valid for another VwStreamOpen (after moving the file back to the document's start,
 *     or over another host file after VwLocalDown and VwLocalUp); do not read or seek.
 *   - VwStreamRead gave -1: the text announced before the failure stands. Do not read on:
 *     either go back to a place kept after an earlier successful read (VwSetData,
 *     VwStreamSeek, VwStreamRead), or close the document.
 *   - VwStreamSeek gave -1: the kept place is refused and nothing is positioned; restore
 *     another save record and seek again, or close the document. Do not VwStreamRead.
 *   A failure of these three holds: until a VwStreamOpen or VwStreamSeek succeeds on the
 *   block, every VwStreamRead answers -1 and reads and calls nothing, so that a read on never
 *   reports as the end of the document what the failure left unread.
 *   - VwStreamSection and VwStreamTell fail only when a pointer they need is NULL, and
 *     VwStreamSection when called from inside an output routine of its block.
 *
 * NULL ARGUMENTS
 *
 *   Every entry point takes NULL for any pointer without harm: VwFreeProc(NULL),
 *   VwLocalDown(NULL, ...), VwSetUser, VwSetSoRtn, VwGetData and VwSetData with a NULL block
 *   or buffer do nothing; VwGetRtns(NULL, ...) writes nothing; VwGetInfo(NULL, ...) answers
 *   0; VwLocalUp makes no stream without a host file or a place to store it (storing NULL
 *   where it can) and resets the slots of any block given; the reading entry points answer
 *   -1 without a stream or a block (VwStreamOpen still fills a given openInfo), except
 *   VwStreamSection, which reads no stream and needs only the block.
 *
 * CALLS FROM INSIDE AN OUTPUT ROUTINE
 *
 *   Routines run on the thread of the entry point that called them, one call at a time per
 *   block. While one runs, the host may call
 *     - VwGetRtns, VwGetInfo and the shared no-op;
 *     - VwSetUser and VwSetSoRtn on the block being read: they take effect at the next call;
 *     - every entry point on other documents' blocks, which share nothing with this one.
 *   What would pull the running call's block or stream from under it is refused, changing
 *   nothing: VwStreamOpen, VwStreamSection, VwStreamRead and VwStreamSeek on that block, or
 *   on that stream through another block, answer -1; VwFreeProc and VwSetData on that block
 *   and VwLocalDown of that stream do nothing (VwLocalDown gives and stores NULL). Release
 *   them once the call has returned. VwLocalUp on that block resets its routines, so the
 *   rest of the call reaches none of the host's. VwGetData and VwStreamTell are harmless
 *   there but give no place to resume: take the place right after the entry point returns.
 *
 *   Routines must return. One left by longjmp (as some language runtimes raise errors), or
 *   by any unwinding the module does not see, leaves its block and stream marked as in a call
 *   for ever: every reading entry point refuses them, VwFreeProc and VwLocalDown release
 *   nothing, and both blocks leak. The module cannot tell such a call from one still running
 *   (nothing of it runs when the stack is cut, and guessing from stack addresses fails on
 *   other stacks and deeper calls), and freeing a block under a running call would be far
 *   worse than the leak. A routine that must give up keeps the reason, answers 1 at the next
 *   paragraph end (routine 5) and lets the call return.
 *
 * HOST CONVENTIONS of the project's own hosts (the module fixes only the calls):
 *   - units are twips (1/1440 inch): indents are columns and spacing is line steps, each
 *     times its QawUnits factor;
 *   - routine 1 (QAW_ROUTINE_CHARACTER): one byte of text in the document's 8-bit code page
 *     (IBM 437 by default, with the screen's glyphs for its control bytes:
 *     qaw/screen_glyphs.h);
 *   - routine 2 (QAW_ROUTINE_SPECIAL): a tab or a hard page break (QawSpecial);
 *   - routine 5 (QAW_ROUTINE_BREAK): a paragraph end or the end of the document (QawBreak);
 *     answering QAW_BREAK_ANSWER_STOP at a paragraph end stops there;
 *   - routine 18 (QAW_ROUTINE_SECTION): start of the document's section;
 *   - routine 31 (QAW_ROUTINE_FONT): selector 1 to 8 (the document names no faces: shown
 *     monospaced);
 *   - routine 33 (QAW_ROUTINE_SPACING): QAW_SPACING_LINE and the line spacing in twips;
 *   - routine 99 (QAW_ROUTINE_FORMAT), by QawRequest: an attribute on or off (QawAttribute),
 *     the alignment (QawAlignment), or the left margin, right margin and first-line position
 *     in twips.
 *
 * WHAT STAYS FROM RELEASE TO RELEASE: the 20 names with their symbol version QAWFILTER_1.0
 * (SONAME libqawfilter.so.1; the file hosts open stays libqawfilter.so), the types and
 * numbers of this header, every VwGetInfo answer and the 24-byte save record. A later
 * release may add names (under a new version node), never change or remove these.
 */
#ifndef QAW_FILTER_H
#define QAW_FILTER_H

#include <stdint.h>

#include "qaw/filter_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Types -------------------------------------------------------------------------- */

/* The header is C as much as C++: its typedefs stay typedefs. */
/* NOLINTBEGIN(modernize-use-using) */

/* Any routine pointer, as stored in the entry table and in the routine slots. Cast to the
 * form of its number (QawRoutine1 and so on) before calling. */
typedef void (*VwRoutine)(void);

typedef struct ProcBlock ProcBlock;     /* per-document state block, opaque */
typedef struct StreamBlock StreamBlock; /* buffered input over a host file, opaque */
typedef struct HostFile HostFile;

/*
 * The host file object. The module calls only read, seek and tell, always with the object
 * itself first; status 0 is success, anything else failure. It never touches `first` or
 * `third`, and never creates, closes or frees the object. The host may keep its own data
 * after these five entries.
 *   read:  fills destination with up to count (always 2048) bytes and writes the number
 *          delivered through `delivered`; status 0 with 0 bytes is the end of the file.
 *   seek:  origin is always 0 (from the start of the file).
 *   tell:  writes the current position.
 * Between the module's calls the host may move the file: before every 2048-byte load the
 * module asks for the position and seeks back when it differs.
 */
struct HostFile {
    void *first;
    int32_t (*read)(HostFile *file, void *destination, uint32_t count, uint32_t *delivered);
    void *third;
    int32_t (*seek)(HostFile *file, uint32_t origin, uint32_t offset);
    int32_t (*tell)(HostFile *file, uint32_t *position);
};

/* Forms of the output routines the module calls. user1 and user2 are the words given to
 * VwSetUser, handed back unchanged on every call. */
typedef void (*QawRoutine1)(uint16_t character, uint32_t user1, uint32_t user2);
typedef void (*QawRoutine2)(uint32_t a, uint32_t user1, uint32_t user2); /* also 31 */
typedef int32_t (*QawRoutine5)(uint32_t a, uint32_t b, uint32_t user1, uint32_t user2);
typedef void (*QawRoutine18)(uint32_t a, uint32_t b, uint32_t c, uint32_t user1, uint32_t user2);
typedef void (*QawRoutine99)(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t user1,
                             uint32_t user2); /* also 33 */

/* Pointer types of the entry points, for hosts that resolve them by name (dlsym) or take
 * them from the entry table: the type of entry point VwX is VwXFn. */
typedef void (*VwGetRtnsFn)(VwRoutine *table, uint32_t version);
typedef uint32_t (*VwGetInfoFn)(void *destination, uint32_t selector);
typedef void (*VwDoSpecialFn)(void); /* the shared no-op, under each of its five names */
typedef VwDoSpecialFn VwGetSectionDataFn;
typedef VwDoSpecialFn VwSetSectionDataFn;
typedef VwDoSpecialFn VwStreamCloseFn;
typedef VwDoSpecialFn VwStreamReadRecordFn;
typedef ProcBlock *(*VwAllocProcFn)(void);
typedef void (*VwFreeProcFn)(ProcBlock *proc);
typedef void (*VwSetUserFn)(uint32_t user1, uint32_t user2, ProcBlock *proc);
typedef void (*VwSetSoRtnFn)(int32_t routineId, VwRoutine routine, ProcBlock *proc);
typedef void (*VwGetDataFn)(void *destination, ProcBlock *proc);
typedef void (*VwSetDataFn)(const void *source, ProcBlock *proc);
typedef void (*VwLocalUpFn)(HostFile *hostFile, StreamBlock **outStream, ProcBlock *proc);
typedef HostFile *(*VwLocalDownFn)(StreamBlock *stream, HostFile **outHostFile);
typedef int16_t (*VwStreamOpenFn)(StreamBlock *stream, uint32_t ignored1, uint32_t ignored2,
                                  void *openInfo, ProcBlock *proc);
typedef int16_t (*VwStreamSectionFn)(StreamBlock *stream, ProcBlock *proc);
typedef int16_t (*VwStreamReadFn)(StreamBlock *stream, ProcBlock *proc);
typedef int16_t (*VwStreamTellFn)(StreamBlock *stream, uint32_t *outPosition);
typedef int16_t (*VwStreamSeekFn)(StreamBlock *stream, ProcBlock *proc);

/* NOLINTEND(modernize-use-using) */

/* The module's exported names, the one list of them: QAW_MODULE_EXPORTS(X) expands X(name)
 * for each of the QAW_EXPORT_COUNT names, in the order of this header. X(name) can make the
 * name's string (#name) and its pointer type (name##Fn):
 *     #define NAME_OF(name) #name,
 *     static const char *const names[] = {QAW_MODULE_EXPORTS(NAME_OF)};
 * A module exports these and nothing else of its own. */
/* clang-format off */
#define QAW_MODULE_EXPORTS(X) \
    X(VwGetRtns) \
    X(VwGetInfo) \
    X(VwDoSpecial) \
    X(VwGetSectionData) \
    X(VwSetSectionData) \
    X(VwStreamClose) \
    X(VwStreamReadRecord) \
    X(VwAllocProc) \
    X(VwFreeProc) \
    X(VwSetUser) \
    X(VwSetSoRtn) \
    X(VwGetData) \
    X(VwSetData) \
    X(VwLocalUp) \
    X(VwLocalDown) \
    X(VwStreamOpen) \
    X(VwStreamSection) \
    X(VwStreamRead) \
    X(VwStreamTell) \
    X(VwStreamSeek)
/* clang-format on */

enum QawExportCount { QAW_EXPORT_COUNT = 20 };

/* ---- Sizes and numbers ---------------------------------------------------------------- */

/* Sizes in bytes of what the host holds or passes. */
enum QawSize {
    QAW_SAVE_DATA_SIZE = 24,  /* the save record of VwGetData and VwSetData */
    QAW_OPEN_INFO_SIZE = 18,  /* the record VwStreamOpen fills */
    QAW_PRIVATE_SIZE = 660,   /* the state block's private part, as VwGetInfo reports it */
    QAW_BUILD_DATE_SIZE = 12, /* "Mmm dd yyyy" and a zero */
    QAW_BUILD_TIME_SIZE = 9   /* "hh:mm:ss" and a zero */
};

/* Byte offsets in the save record. */
enum QawSaveOffset {
    QAW_SAVE_RESUME_POSITION = 0 /* u32 little-endian: where VwStreamSeek goes back to */
};

/* Results of the reading entry points (int16_t). */
enum QawStatus { QAW_STATUS_OK = 0, QAW_STATUS_FAILED = -1 };

/* Entry table: position p is index p - 1. Positions 16, 17 and 20 to 22 are written as
 * NULL; the others hold the entry point of their name or the shared no-op. */
enum QawEntry {
    QAW_ENTRY_STREAM_OPEN = 0,
    QAW_ENTRY_STREAM_SECTION = 1,
    QAW_ENTRY_STREAM_READ = 2,
    QAW_ENTRY_STREAM_TELL = 3,
    QAW_ENTRY_STREAM_SEEK = 4,
    QAW_ENTRY_GET_INFO = 5,
    QAW_ENTRY_GET_DATA = 6,
    QAW_ENTRY_SET_DATA = 7,
    QAW_ENTRY_LOCAL_UP = 8,
    QAW_ENTRY_LOCAL_DOWN = 9,
    QAW_ENTRY_ALLOC_PROC = 10,
    QAW_ENTRY_FREE_PROC = 11,
    QAW_ENTRY_SET_USER = 12,
    QAW_ENTRY_SET_SO_RTN = 13,
    QAW_ENTRY_NOOP_15 = 14,
    QAW_ENTRY_NULL_16 = 15,
    QAW_ENTRY_NULL_17 = 16,
    QAW_ENTRY_NOOP_18 = 17,
    QAW_ENTRY_NOOP_19 = 18,
    QAW_ENTRY_NULL_20 = 19,
    QAW_ENTRY_NULL_21 = 20,
    QAW_ENTRY_NULL_22 = 21
};

/* How many entries VwGetRtns writes for a version (low 16 bits, unsigned): 18 below 19,
 * 19 from 19 to 21, 22 from 22 on. A host provides a table of at least that many. */
enum QawEntryCount {
    QAW_ENTRIES_BELOW_19 = 18,
    QAW_ENTRIES_FROM_19 = 19,
    QAW_ENTRIES_FROM_22 = 22,
    QAW_ENTRY_TABLE_SIZE = 22 /* the largest table */
};

/* VwGetInfo selectors, with the answer each writes (16-bit and 32-bit numbers are
 * little-endian). The module uses none of the fixed numbers itself; they tell a host what
 * this module offers. */
enum QawInfo {
    QAW_INFO_SAVE_DATA_SIZE = 1,     /* 16-bit: QAW_SAVE_DATA_SIZE */
    QAW_INFO_PRIVATE_SIZE = 2,       /* 16-bit: QAW_PRIVATE_SIZE */
    QAW_INFO_OPTIONS = 3,            /* 16-bit: QAW_OPTIONS_NONE, no optional behaviour */
    QAW_INFO_OLDEST_INTERFACE = 4,   /* 16-bit: QAW_OLDEST_INTERFACE, 400 (4.00) */
    QAW_INFO_NEWEST_INTERFACE = 5,   /* 16-bit: QAW_NEWEST_INTERFACE, 440 (4.40) */
    QAW_INFO_FILE_TYPE_COUNT = 6,    /* 16-bit: 1, the file types this module reads */
    QAW_INFO_FILE_TYPE_IDS = 7,      /* one 16-bit word per file type: QAW_FILE_TYPE_ID */
    QAW_INFO_BUILD_DATE = 8,         /* QAW_BUILD_DATE_SIZE bytes: "Mmm dd yyyy" and a zero */
    QAW_INFO_BUILD_TIME = 9,         /* QAW_BUILD_TIME_SIZE bytes: "hh:mm:ss" and a zero */
    QAW_INFO_SECTION_DATA_SIZE = 10, /* 16-bit: 0, VwGetSectionData keeps nothing */
    QAW_INFO_SPECIAL_COUNT = 11,     /* 16-bit: 0, VwDoSpecial serves no requests */
    QAW_INFO_BYTE_ORDER_MARK = 12,   /* 32-bit: QAW_BYTE_ORDER_MARK, bytes 78 56 34 12 */
    QAW_INFO_RESERVED = 13           /* 32-bit: 0 */
};

/* The fixed answers of VwGetInfo that are not sizes. */
enum QawInfoAnswer {
    QAW_OPTIONS_NONE = 0,
    QAW_OLDEST_INTERFACE = 400,
    QAW_NEWEST_INTERFACE = 440,
    QAW_BYTE_ORDER_MARK = 0x12345678
};

/* The file type: VwGetInfo's identifier, and the code that opens the record VwStreamOpen
 * fills: 32-bit QAW_FILE_TYPE_CODE, 32-bit QAW_FILE_TYPE_VERSION, then "Q&A Write" and its
 * terminating zero, written byte by byte (the host's record needs no alignment). */
enum QawFileType {
    QAW_FILE_TYPE_CODE = 120,
    QAW_FILE_TYPE_ID = 1040,
    QAW_FILE_TYPE_VERSION = 0x00010100
};

/* Output routine numbers the module calls. */
enum QawRoutine {
    QAW_ROUTINE_CHARACTER = 1, /* (character) */
    QAW_ROUTINE_SPECIAL = 2,   /* (QawSpecial) */
    QAW_ROUTINE_BREAK = 5,     /* (QawBreak, 0), answered with QawBreakAnswer */
    QAW_ROUTINE_SECTION = 18,  /* (0, 0, 0) */
    QAW_ROUTINE_FONT = 31,     /* (font 1 to 8) */
    QAW_ROUTINE_SPACING = 33,  /* (QAW_SPACING_LINE, twips, 0, 0) */
    QAW_ROUTINE_FORMAT = 99    /* (QawRequest, then three operands) */
};

/* Routine numbers a host may install: 1 to QAW_ROUTINE_COUNT. */
enum QawRoutineRange { QAW_ROUTINE_FIRST = 1, QAW_ROUTINE_COUNT = 114 };

/* Routine 2's operand. */
enum QawSpecial { QAW_SPECIAL_TAB = 3, QAW_SPECIAL_PAGE_BREAK = 4 };

/* Routine 5's first operand. */
enum QawBreak { QAW_BREAK_PARAGRAPH = 1, QAW_BREAK_END = 2 };

/* Routine 5's answer to a paragraph end (its low 16 bits are looked at): QAW_BREAK_ANSWER_STOP
 * stops the replay there, anything else goes on. Answers at the end of the document are
 * ignored. */
enum QawBreakAnswer { QAW_BREAK_ANSWER_GO_ON = 0, QAW_BREAK_ANSWER_STOP = 1 };

/* Routine 33's first operand. */
enum QawSpacingKind { QAW_SPACING_LINE = 3 };

/* Routine 99's first operand. */
enum QawRequest {
    QAW_REQUEST_ATTRIBUTE = 8,  /* (QawAttribute, 1 on / 0 off, 0) */
    QAW_REQUEST_ALIGNMENT = 12, /* (QawAlignment, 0, 0) */
    QAW_REQUEST_INDENTS = 13    /* (left, right, first), signed twips */
};

/* Request 8's attributes. */
enum QawAttribute {
    QAW_ATTRIBUTE_BOLD = 2,
    QAW_ATTRIBUTE_UNDERLINE = 3,
    QAW_ATTRIBUTE_ITALIC = 4,
    QAW_ATTRIBUTE_SUPERSCRIPT = 10,
    QAW_ATTRIBUTE_SUBSCRIPT = 11,
    QAW_ATTRIBUTE_STRIKE = 12
};

/* Request 12's alignments. */
enum QawAlignment { QAW_ALIGN_LEFT = 1, QAW_ALIGN_RIGHT = 2, QAW_ALIGN_CENTER = 3 };

/* Units of the operands: request 13 sends columns x QAW_TWIPS_PER_COLUMN (ten columns an
 * inch); routine 33 sends spacing steps x QAW_TWIPS_PER_LINE_STEP (six lines an inch). */
enum QawUnits {
    QAW_TWIPS_PER_INCH = 1440,
    QAW_TWIPS_PER_COLUMN = 144,
    QAW_TWIPS_PER_LINE_STEP = 240
};

/* ---- Module and information --------------------------------------------------------- */

/* Fills positions 1 to 18 of table; position 19 (the no-op) when the low 16 bits of version
 * are 19 or more; positions 20 to 22 as NULL when 22 or more (QawEntry, QawEntryCount).
 * Other entries stay untouched; the table is never read. A NULL table is left alone. */
QAW_API void VwGetRtns(VwRoutine *table, uint32_t version);

/* Writes the answer to selector (low 16 bits, QawInfo) at destination, which needs no
 * alignment and room for the answer, and returns 1; returns 0 and writes nothing for
 * selectors other than 1 to 13, and for a NULL destination. */
QAW_API uint32_t VwGetInfo(void *destination, uint32_t selector);

/* The shared no-op: takes any arguments and does nothing. The five names are one routine
 * (one address). It is the default of every output routine; when it stands in slot 5 its
 * answer counts as "go on". */
QAW_API void VwDoSpecial(void);
QAW_API void VwGetSectionData(void);
QAW_API void VwSetSectionData(void);
QAW_API void VwStreamClose(void);
QAW_API void VwStreamReadRecord(void);

/* ---- State block ----------------------------------------------------------------------- */

/* A new zero-filled state block, or NULL when memory cannot be had (see AFTER A FAILURE).
 * The block begins with the 24-byte save record, so its own address is that of the resume
 * position. Its routine slots are unset until VwLocalUp: no reading entry point before. */
QAW_API ProcBlock *VwAllocProc(void);
/* Releases a block from VwAllocProc; it must not be used afterwards. NULL does nothing, and
 * so does a block that an entry point is reading (from inside an output routine). */
QAW_API void VwFreeProc(ProcBlock *proc);
/* Stores the two words handed back as the last two arguments of every routine call. */
QAW_API void VwSetUser(uint32_t user1, uint32_t user2, ProcBlock *proc);
/* Installs routine as output routine routineId (low 16 bits, signed, 1 to 114); NULL
 * installs the shared no-op; other numbers are ignored. Takes effect at the next call. */
QAW_API void VwSetSoRtn(int32_t routineId, VwRoutine routine, ProcBlock *proc);
/* Copy the 24-byte save record out of and into the block, all bytes as they stand; with a
 * NULL block or buffer they do nothing, and VwSetData does nothing from inside an output
 * routine of the block. */
QAW_API void VwGetData(void *destination, ProcBlock *proc);
QAW_API void VwSetData(const void *source, ProcBlock *proc);

/* ---- Stream block -------------------------------------------------------------------- */

/* Makes a stream block over hostFile and stores it through outStream, or stores NULL when
 * memory is short or hostFile is NULL; either way every routine slot of proc goes back to
 * the shared no-op. Nothing is made when outStream is NULL. The module keeps hostFile
 * until VwLocalDown and calls it only from inside the reading entry points. */
QAW_API void VwLocalUp(HostFile *hostFile, StreamBlock **outStream, ProcBlock *proc);
/* Releases the stream block; stores its host file through outHostFile (when not NULL) and
 * returns it. The host file itself is the host's to close. A NULL stream, or one a reading
 * call is using (from inside an output routine), releases nothing and gives NULL. */
QAW_API HostFile *VwLocalDown(StreamBlock *stream, HostFile **outHostFile);

/* ---- Reading --------------------------------------------------------------------------- */

/* VwStreamOpen, VwStreamSection, VwStreamRead and VwStreamSeek answer -1 and change nothing
 * when called from inside an output routine of the same block or over the same stream; every
 * one of these answers -1 when a block or stream it needs is NULL. */

/* Fills openInfo (may be NULL) even when the open fails, checks the signature at the
 * stream's current position, reads layout and index, positions on the start record and
 * announces its starting attributes (request 8, on only). It starts with no attribute on,
 * also when it fails: nothing an earlier document or a restored save record left on
 * survives it, and nothing is announced off. 0 open; -1 when the signature is
 * wrong, the header, layout or first window of the index is cut short, or the start record
 * is negative or beyond the end. ignored1 and ignored2 are not looked at. */
QAW_API int16_t VwStreamOpen(StreamBlock *stream, uint32_t ignored1, uint32_t ignored2,
                             void *openInfo, ProcBlock *proc);
/* Calls routine 18 with (0, 0, 0); 0, or -1 for a NULL block. stream is not read. */
QAW_API int16_t VwStreamSection(StreamBlock *stream, ProcBlock *proc);
/* Replays text until a stop at a paragraph end or the end of the document (both 0); -1 when
 * the next record cannot be positioned, the data ends inside a record, a record is too long
 * to count (32768 bytes or more), or the block is not positioned on a record. The data ends
 * inside a record when a character, code or parameter byte that the record's count covers
 * cannot be read: the read then fails and never announces the end of the document. Passing
 * to the next record (and to the end) announces off every attribute that is on and that the
 * record does not start with, then on every attribute it starts with. The spaces that the
 * centring, alignment and indent codes skip are only those of the code's own record. After
 * a -1 of VwStreamOpen, VwStreamRead or VwStreamSeek it answers -1 and does nothing until
 * an open or a seek succeeds (AFTER A FAILURE). */
QAW_API int16_t VwStreamRead(StreamBlock *stream, ProcBlock *proc);
/* Stores the position of the next byte the reader takes; 0, or -1 when a pointer is NULL.
 * outPosition may be the block itself: its first four bytes are the resume position. */
QAW_API int16_t VwStreamTell(StreamBlock *stream, uint32_t *outPosition);
/* Goes back to the place in the restored save record: 0, or -1 when its record is refused
 * (negative, or beyond the end of the document). */
QAW_API int16_t VwStreamSeek(StreamBlock *stream, ProcBlock *proc);

#ifdef __cplusplus
}

namespace qaw {

/* Request 8's attributes as one C++ type, for the host kit and the writer alike. */
enum class Attribute : uint8_t {
    Bold = QAW_ATTRIBUTE_BOLD,
    Underline = QAW_ATTRIBUTE_UNDERLINE,
    Italic = QAW_ATTRIBUTE_ITALIC,
    Superscript = QAW_ATTRIBUTE_SUPERSCRIPT,
    Subscript = QAW_ATTRIBUTE_SUBSCRIPT,
    Strike = QAW_ATTRIBUTE_STRIKE
};

}  // namespace qaw
#endif

#endif /* QAW_FILTER_H */
