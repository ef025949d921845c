// Opening a document, and the 50-record window over its record index.
#include <cstdint>
#include <cstring>

#include "input/stream_block.h"
#include "interface/output_calls.h"
#include "qaw/file_layout.h"
#include "qaw/host_records.h"
#include "reader/attributes.h"
#include "reader/call_guard.h"
#include "reader/reader.h"

namespace qaw {

const char *formatName();
std::uint8_t fileTypeCode();

namespace {

// Some runs of fields are taken in one pass; these are the gaps between them.
constexpr int kSkipSignatureToLayoutOffsets = QAW_LAYOUT_OFFSET_A - (QAW_SIGNATURE + 2);
constexpr int kSkipRightMarginToScale = QAW_LAYOUT_SCALE - (QAW_LAYOUT_RIGHT_MARGIN + 2);

// VwStreamOpen reads these neighbours with back-to-back calls and no seek between them, so a gap
// in the layout would shift every later value.
static_assert(QAW_LAYOUT_OFFSET_B == QAW_LAYOUT_OFFSET_A + 4 &&
              QAW_INDEX_START >= QAW_LAYOUT_OFFSET_B + 4);
static_assert(QAW_LAYOUT_LEFT_MARGIN == QAW_LAYOUT_PAGE_WIDTH + 2 &&
              QAW_LAYOUT_RIGHT_MARGIN == QAW_LAYOUT_LEFT_MARGIN + 2);
static_assert(QAW_LAYOUT_START_RECORD == QAW_LAYOUT_WORD + 2 &&
              QAW_LAYOUT_RECORD_COUNT == QAW_LAYOUT_START_RECORD + 2);
static_assert(QAW_INDEX_ENTRY_RIGHT_INDENT == QAW_INDEX_ENTRY_LEFT_INDENT + 1 &&
                  QAW_INDEX_ENTRY_TEXT_LENGTH == QAW_INDEX_ENTRY_RIGHT_INDENT + 1 &&
                  QAW_INDEX_ENTRY_TEXT_OFFSET == QAW_INDEX_ENTRY_TEXT_LENGTH + 2 &&
                  QAW_INDEX_ENTRY_FLAGS == QAW_INDEX_ENTRY_TEXT_OFFSET + 4 &&
                  QAW_INDEX_ENTRY_SIZE == QAW_INDEX_ENTRY_FLAGS + 1,
              "an entry's fields are read one after another");

// Little-endian fields, remembering whether any byte of them could not be read.
struct FieldReader {
    StreamBlock *stream;
    // Sticky: once set it stays set, so a caller can read a whole run of fields and test it once
    // at the end.
    bool ended = false;

    std::uint8_t u8() {
        const std::uint16_t byte = readByte(stream);
        // The end mark is 0xFFFF while a data byte of 0xFF arrives as 0x00FF, so the two cannot be
        // confused. The field itself then gets 0xFF.
        if (byte == kEndOfData) ended = true;
        return static_cast<std::uint8_t>(byte);
    }
    std::uint16_t u16() {
        // The low byte is read in a statement of its own because C++ does not fix which operand of
        // | is evaluated first, and each read moves the stream.
        const std::uint16_t low = u8();
        return static_cast<std::uint16_t>(low | (u8() << 8));
    }
    std::uint32_t u32() {
        const std::uint32_t low = u16();
        return low | (static_cast<std::uint32_t>(u16()) << 16);
    }
};

// Running out of data here sets no flag; it shows when the next field is read.
void skipBytes(StreamBlock *stream, int count) {
    for (int i = 0; i < count; ++i) skipByte(stream);
}

void readEntry(FieldReader &in, CachedRecord *slot) {
    skipBytes(in.stream, static_cast<int>(QAW_INDEX_ENTRY_LEFT_INDENT));
    slot->leftIndent = static_cast<std::int8_t>(in.u8());
    slot->rightIndent = static_cast<std::int8_t>(in.u8());
    slot->textLength = in.u16();
    // Stored offsets count from the text base; adding it here lets the window hold positions that
    // can be passed straight to streamSeek.
    slot->textPosition = in.u32() + QAW_TEXT_BASE;
    slot->flags = in.u8();
}

// One entry from bytes already in the buffer: unsigned temporaries, little-endian.
void parseEntry(const std::uint8_t *p, CachedRecord *slot) {
    // There is no bounds check: the caller must have a whole entry in the buffer at p.
    slot->leftIndent = static_cast<std::int8_t>(p[QAW_INDEX_ENTRY_LEFT_INDENT]);
    slot->rightIndent = static_cast<std::int8_t>(p[QAW_INDEX_ENTRY_RIGHT_INDENT]);
    slot->textLength = qawRead16(p + QAW_INDEX_ENTRY_TEXT_LENGTH);
    slot->textPosition = qawRead32(p + QAW_INDEX_ENTRY_TEXT_OFFSET) + QAW_TEXT_BASE;
    slot->flags = p[QAW_INDEX_ENTRY_FLAGS];
}

// Reads `count` entries: straight from the buffer while whole entries lie in it, byte by byte
// where one straddles a refill.
int readEntries(FieldReader &in, CachedRecord *slots, int count) {
    StreamBlock *stream = in.stream;
    int done = 0;
    while (done < count) {
        // With 11-byte entries, 30 unread bytes and 50 wanted, two entries are parsed in place.
        // The third takes the 8 bytes left and 3 from the next buffer through readEntry. A full
        // refill then leaves 2045 bytes, enough for the other 47. A used-up buffer has a zero or
        // negative count, which gives take <= 0 and so also goes through readEntry, the path that
        // refills.
        const int whole = stream->unread / static_cast<int>(QAW_INDEX_ENTRY_SIZE);
        const int take = whole < count - done ? whole : count - done;
        if (take <= 0) {
            readEntry(in, &slots[done++]);
            continue;
        }
        const std::uint8_t *p = stream->cursor;
        for (int i = 0; i < take; ++i, p += QAW_INDEX_ENTRY_SIZE) {
            parseEntry(p, &slots[done + i]);
        }
        // The cursor and the unread count must move together: readByte follows the one, while
        // streamTell and the refill test go by the other.
        stream->cursor = p;
        stream->unread = static_cast<std::int16_t>(stream->unread -
                                                   take * static_cast<int>(QAW_INDEX_ENTRY_SIZE));
        done += take;
    }
    // Equals count even when the data ran out; that shows only in in.ended.
    return done;
}

void fillOpenInfo(unsigned char *info) {
    qawStore32(info + QAW_OPEN_INFO_FILE_TYPE, fileTypeCode());
    qawStore32(info + QAW_OPEN_INFO_VERSION, QAW_FILE_TYPE_VERSION);
    // The extra byte carries the terminator.
    std::memcpy(info + QAW_OPEN_INFO_NAME, formatName(), std::strlen(formatName()) + 1);
}

}  // namespace

std::int16_t gotoRecord(std::int16_t n, ProcBlock *proc) {
    if (n < 0) n = 0;
    const std::int16_t count = recordCount16(proc);
    // n equal to the count passes: it is the end sentinel, one past the last record. A count whose
    // low 16 bits are negative refuses every n, since n is at least 0 by now.
    if (n > count) return -1;

    StreamBlock *stream = proc->stream;
    if (!(proc->cacheFirst <= n && n < proc->cacheFirst + proc->cacheCount)) {
        // Windows start at multiples of their size, which is what lets n % kCacheSlots find the
        // slot below. With 50 slots, record 73 loads the window from 50 and sits in slot 23.
        proc->cacheFirst = static_cast<std::int16_t>(n / kCacheSlots * kCacheSlots);
        streamSeek(stream, qawIndexEntryAt(static_cast<std::uint32_t>(proc->cacheFirst)),
                   kOriginStart);
        // The bound includes the count itself, so the sentinel's slot is cleared too. With 60
        // records and a window from 50, slots 0 to 10 are cleared and 0 to 9 are then read,
        // leaving slot 10 as an empty record without indents or attributes.
        for (int j = 0; j < kCacheSlots && proc->cacheFirst + j <= count; ++j) {
            proc->recordCache[j] = CachedRecord{};
        }
        FieldReader in{stream};
        const int wanted =
            count - proc->cacheFirst < kCacheSlots ? count - proc->cacheFirst : kCacheSlots;
        proc->cacheCount =
            static_cast<std::int16_t>(wanted > 0 ? readEntries(in, proc->recordCache, wanted) : 0);
        // Loading the index moved the stream away from the text. This puts it at the window's
        // first record, which suits a step from record 49 to 50; for a record further in, the
        // caller has to seek.
        streamSeek(stream, proc->recordCache[0].textPosition, kOriginStart);
    }

    const CachedRecord &record = proc->recordCache[n % kCacheSlots];
    // Indents are signed and count inward from the margins: a left margin of 10 with indent 5
    // gives column 15, and a right limit of 70 with indent 5 gives 65.
    proc->leftColumn = static_cast<std::int16_t>(proc->leftMargin + record.leftIndent);
    proc->rightColumn = static_cast<std::int16_t>(proc->rightLimit - record.rightIndent);
    proc->bytesLeft = static_cast<std::int16_t>(record.textLength);
    // The record's flags replace the running state. An attribute they switch off is
    // announced off, so a host reading straight through sees what a read resumed here sees.
    const std::uint8_t wasOn = proc->attributeBits;
    proc->attributeBits = 0;
    // Both loops translate, as state and flag bits differ for some attributes. With bold and
    // underline on (0x05) and record flags 0x20, bold is announced off, underline is announced on
    // again, and attributeBits ends as 0x04.
    for (const AttributeRow &row : kAttributes) {
        if ((wasOn & row.stateBit) != 0 && (record.flags & row.flagBit) == 0) {
            callAttribute(proc, row.attribute, false);
        }
    }
    for (const AttributeRow &row : kAttributes) {
        if ((record.flags & row.flagBit) == 0) continue;
        proc->attributeBits |= row.stateBit;
        callAttribute(proc, row.attribute, true);
    }
    return 0;
}

}  // namespace qaw

extern "C" QAW_API int16_t VwStreamOpen(StreamBlock *stream, uint32_t /*ignored1*/,
                                        uint32_t /*ignored2*/, void *openInfo, ProcBlock *proc) {
    using namespace qaw;
    // Filled before any check, so the host gets the file type even when the open is refused.
    if (openInfo != nullptr) fillOpenInfo(static_cast<unsigned char *>(openInfo));
    if (stream == nullptr || !mayEnter(proc, stream)) return -1;
    // Held until return, because gotoRecord calls output routines: while it lasts, VwFreeProc,
    // VwSetData and VwLocalDown leave the block and stream alone.
    const InCall inCall(proc, stream);

    proc->selectorNumber = 1;
    proc->spacing = QAW_TWIPS_PER_LINE_STEP;
    proc->recordIndex = 0;
    proc->resumePosition = 0;
    proc->sentFirstIndent = 0;
    proc->sentLeftIndent = 0;
    proc->sentRightIndent = 0;
    proc->attributeBits = 0;  // a new document: nothing of an earlier one is on
    // Must be set before gotoRecord, which takes its stream from the block.
    proc->stream = stream;
    proc->placeLost = 1;  // until the start record is taken

    FieldReader in{stream};
    // Counts from where the stream stands, with no seek first, so the stream must be at the file's
    // start, as VwLocalUp leaves it.
    skipBytes(stream, static_cast<int>(QAW_SIGNATURE));
    const std::uint8_t first = in.u8();
    const std::uint8_t second = in.u8();
    // A file that ends before this point yields 0xFF, which fails the test as well.
    if (first != QAW_SIGNATURE_FIRST || second != QAW_SIGNATURE_SECOND) return -1;

    skipBytes(stream, kSkipSignatureToLayoutOffsets);
    const std::uint32_t offsetA = in.u32();
    const std::uint32_t layoutBase = offsetA + in.u32();

    streamSeek(stream, layoutBase + QAW_LAYOUT_PAGE_WIDTH, kOriginStart);
    const auto rawWidth = static_cast<std::int16_t>(in.u16());
    const auto rawLeft = static_cast<std::int16_t>(in.u16());
    const auto rawRight = static_cast<std::int16_t>(in.u16());
    streamSeek(stream, kSkipRightMarginToScale, kOriginCurrent);
    const auto scale = static_cast<std::int16_t>(in.u16());
    proc->pageWidth = qawScaledColumns(rawWidth, scale);
    proc->leftMargin = qawScaledColumns(rawLeft, scale);
    proc->rightMargin = qawScaledColumns(rawRight, scale);
    // A width of 80 columns with a right margin of 10 puts the limit at 70.
    proc->rightLimit = static_cast<std::int16_t>(proc->pageWidth - proc->rightMargin);

    streamSeek(stream, layoutBase + QAW_LAYOUT_WORD, kOriginStart);
    // Still has to be read, to bring the stream to the start record behind it.
    in.u16();  // layout word, unused
    proc->startRecord = static_cast<std::int16_t>(in.u16());
    proc->recordCount = in.u32();

    streamSeek(stream, QAW_INDEX_START, kOriginStart);
    const std::int16_t count = recordCount16(proc);
    const int wanted = count < kCacheSlots ? count : kCacheSlots;
    proc->cacheFirst = 0;
    // A zero or negative count reads nothing and leaves the window empty.
    proc->cacheCount =
        static_cast<std::int16_t>(wanted > 0 ? readEntries(in, proc->recordCache, wanted) : 0);
    proc->recordIndex = proc->startRecord;

    // A header, layout or first window cut short cannot be trusted: refuse the document
    // rather than read it on made-up values.
    if (in.ended) return -1;
    // A negative start record would leave the reader on a record it cannot use: refuse it.
    if (proc->startRecord < 0) return -1;
    // Refuses a start record beyond the count, and loads another window when the record lies
    // outside the first.
    if (gotoRecord(proc->startRecord, proc) != 0) return -1;
    // Needed in either case: gotoRecord leaves the stream in the index when the window already
    // held the record, and at the window's first text when it loaded one.
    streamSeek(stream, proc->recordCache[proc->recordIndex % kCacheSlots].textPosition,
               kOriginStart);
    proc->placeLost = 0;
    return 0;
}
