// Replaying record texts: the text code language turned into output routine calls.
#include <cstdint>
#include <cstring>

#include "input/stream_block.h"
#include "interface/output_calls.h"
#include "reader/attributes.h"
#include "reader/call_guard.h"
#include "reader/reader.h"

namespace qaw {
namespace {

constexpr std::uint8_t kEscape = 0xFF;
constexpr std::uint8_t kSpace = 0x20;
// The format fixes how much padding an alignment code drops: at most 249 spaces, and a
// longer run keeps the rest as text.
constexpr std::uint16_t kAlignSkipLimit = 250;
// The spacing code's parameter is the digit typed, '1' to '9' lines a step; any other byte
// means single spacing.
constexpr std::uint16_t kFirstSpacingDigit = '1';
constexpr std::uint16_t kLastSpacingDigit = '9';
constexpr std::uint16_t kLongestText = 0x7FFF;
constexpr int kShortRun = 4;

enum Code : std::uint16_t {
    kParagraphEnd = 0x01,
    kTab = 0x04,
    kParamsFirst = 0x20,
    kIndentLeftFirst = 0x21,
    kIndentRight = 0x22,
    kSpacing = 0x24,
    kParamsLast = 0x3F,
    kPageBreak = 0x40,
    kCenter = 0x41,
    kAlignRight = 0x42,
    kFontFirst = 0x88,
    kFontLast = 0x8F,
    kUnreadableCode = 0xFFFF,  // handled as a code with two parameter bytes
};

void resendAttributes(const ProcBlock *proc) {
    for (const AttributeRow &row : kAttributes) {
        callAttribute(proc, row.attribute, (proc->attributeBits & row.stateBit) != 0);
    }
}

void applyIndents(std::int16_t first, std::int16_t left, std::int16_t right, ProcBlock *proc) {
    const auto rightIndent = static_cast<std::int16_t>(proc->rightLimit - right);
    if (left == proc->sentLeftIndent && rightIndent == proc->sentRightIndent &&
        first == proc->sentFirstIndent) {
        return;
    }
    callIndents(proc, left, rightIndent, first);
    proc->sentFirstIndent = first;
    proc->sentLeftIndent = left;
    proc->sentRightIndent = rightIndent;
}

// Consumes a run of spaces, fewer than limit of them, and leaves the next byte unread.
std::uint16_t skipSpaces(std::uint16_t limit, ProcBlock *proc) {
    StreamBlock *stream = proc->stream;
    std::uint16_t count = 0;
    std::uint16_t byte = 0;
    do {
        byte = readByte(stream);
        ++count;
    } while (byte == kSpace && count < limit);
    ungetByte(stream);
    return static_cast<std::uint16_t>(count - 1);
}

// The first escape byte in [from, end), or end: eight bytes a step while eight remain (the
// lowest flagged byte of a little-endian word is the first escape in it).
inline const std::uint8_t *findEscape(const std::uint8_t *from, const std::uint8_t *end) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    while (end - from >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, from, sizeof word);
        const std::uint64_t inverted = ~word;  // an escape byte becomes a zero byte
        const std::uint64_t zeros = (inverted - kOnes) & ~inverted & kHighs;
        if (zeros != 0) return from + (__builtin_ctzll(zeros) >> 3);
        from += 8;
    }
    while (from != end && *from != kEscape) ++from;
    return from;
}

// The characters from cursor up to end or the first escape byte, one call each; returns where
// it stopped. The run's end is found first, so the calls take one branch for two characters.
// Out of line and aligned: inlined, with a test per character, the loop measured from 0.87 to
// 1.2 times the floor as unrelated changes of the code around it moved it.
[[gnu::noinline, gnu::aligned(64)]] const std::uint8_t *sendRun(const ProcBlock *proc,
                                                                const std::uint8_t *cursor,
                                                                const std::uint8_t *end) {
    const std::uint8_t *const runEnd = findEscape(cursor, end);
    for (; runEnd - cursor >= 2; cursor += 2) {
        callCharacter(proc, cursor[0]);
        callCharacter(proc, cursor[1]);
    }
    if (cursor != runEnd) callCharacter(proc, *cursor++);
    return cursor;
}

// The state of one VwStreamRead call.
struct Replay {
    ProcBlock *proc;
    StreamBlock *stream;
    std::int16_t left;  // bytes of the current record still to come
    std::int16_t paraFirstColumn;
    std::int16_t paraLeftColumn;
    std::int16_t paraRightColumn;
    bool dataEnded;  // a byte inside the record's text could not be read

    void loadParagraphColumns() {
        paraFirstColumn = proc->leftColumn;
        paraLeftColumn = proc->leftColumn;
        paraRightColumn = proc->rightColumn;
    }

    std::uint16_t takeByte() {
        const std::uint16_t byte = readByte(stream);
        if (byte == kEndOfData && left > 0) dataEnded = true;
        left = static_cast<std::int16_t>(left - 1);
        return byte;
    }

    // Only spaces of the record's own text: past its count lie the next record's text or
    // other data, which a skip would take out of the count and so read beyond the record.
    void skipSpacesCounted(std::uint16_t limit) {
        if (left <= 0) return;
        const auto inRecord = static_cast<std::uint16_t>(left + 1);  // skips at most limit - 1
        left =
            static_cast<std::int16_t>(left - skipSpaces(limit < inRecord ? limit : inRecord, proc));
    }

    void carryOut(std::uint16_t code);

    // The hot path: sends the plain characters that follow, as far as both the buffer and the
    // record's text reach, with the cursor in a register; stops before an escape byte. Returns
    // whether it sent any.
    bool sendCharacters() {
        const int reach = stream->unread < left ? stream->unread : left;
        if (reach <= 0) return false;
        const std::uint8_t *const start = stream->cursor;
        const std::uint8_t *const end = start + reach;
        // A text dense in codes has a word at most between them: sent here, without the call.
        const std::uint8_t *cursor = start;
        for (int k = 0; k < kShortRun && cursor != end && *cursor != kEscape; ++k) {
            callCharacter(proc, *cursor++);
        }
        if (cursor != end && *cursor != kEscape) cursor = sendRun(proc, cursor, end);
        const auto taken = static_cast<std::int16_t>(cursor - start);
        stream->cursor = cursor;
        stream->unread = static_cast<std::int16_t>(stream->unread - taken);
        left = static_cast<std::int16_t>(left - taken);
        return taken != 0;
    }
};

void Replay::carryOut(std::uint16_t code) {
    if (code < kAttributeCodes.size() && kAttributeCodes[code].row >= 0) {
        const AttributeCode which = kAttributeCodes[code];
        const AttributeRow &row = kAttributes[which.row];
        callAttribute(proc, row.attribute, which.on);
        if (which.on) {
            proc->attributeBits |= row.stateBit;
        } else {
            proc->attributeBits &= static_cast<std::uint8_t>(~row.stateBit);
        }
        return;
    }
    if (code >= kFontFirst && code <= kFontLast) {
        proc->selectorNumber = static_cast<std::uint16_t>(code - (kFontFirst - 1));
        callFont(proc, proc->selectorNumber);
        return;
    }
    switch (code) {
        case kTab:
            callSpecial(proc, QAW_SPECIAL_TAB);
            return;
        case kPageBreak:
            callSpecial(proc, QAW_SPECIAL_PAGE_BREAK);
            return;
        case kIndentLeftFirst: {
            const std::uint16_t p1 = takeByte();
            const std::uint16_t p2 = takeByte();
            paraLeftColumn = static_cast<std::int16_t>(proc->leftMargin + p1);
            paraFirstColumn = static_cast<std::int16_t>(proc->leftMargin + p2);
            skipSpacesCounted(static_cast<std::uint16_t>(paraFirstColumn));
            return;
        }
        case kIndentRight: {
            const std::uint16_t p1 = takeByte();
            takeByte();
            paraRightColumn = static_cast<std::int16_t>(proc->rightLimit - p1);
            skipSpacesCounted(static_cast<std::uint16_t>(paraFirstColumn));
            return;
        }
        case kSpacing: {
            const std::uint16_t p1 = takeByte();
            takeByte();
            const int step = (p1 >= kFirstSpacingDigit && p1 <= kLastSpacingDigit) ? p1 - '0' : 1;
            proc->spacing = static_cast<std::uint16_t>(step * QAW_TWIPS_PER_LINE_STEP);
            callSpacing(proc, proc->spacing);
            return;
        }
        case kCenter:
        case kAlignRight:
            proc->alignmentChanged = 1;
            callAlignment(proc, code == kCenter ? QAW_ALIGN_CENTER : QAW_ALIGN_RIGHT);
            skipSpacesCounted(kAlignSkipLimit);
            return;
        case kUnreadableCode:
            takeByte();
            takeByte();
            return;
        default:
            if (code >= kParamsFirst && code <= kParamsLast) {
                takeByte();
                takeByte();
            }
            return;
    }
}

}  // namespace
}  // namespace qaw

namespace qaw {
namespace {

// The body of VwStreamRead, inside the call marks.
std::int16_t readOn(StreamBlock *stream, ProcBlock *proc) {
    const std::uint32_t position = streamTell(stream);
    proc->stream = stream;

    // Only a record the window holds can be continued; anything else is refused before a
    // slot is touched.
    const int slot = windowSlot(proc, proc->recordIndex);
    if (slot < 0) return -1;

    const auto textStart = static_cast<std::uint16_t>(proc->recordCache[slot].textPosition);
    Replay replay{proc,
                  stream,
                  static_cast<std::int16_t>(static_cast<std::uint16_t>(
                      proc->bytesLeft + textStart - static_cast<std::uint16_t>(position))),
                  0,
                  0,
                  0,
                  false};

    resendAttributes(proc);
    callIndents(proc, proc->sentLeftIndent, proc->sentRightIndent, proc->sentFirstIndent);
    callSpacing(proc, proc->spacing);
    callFont(proc, proc->selectorNumber);
    proc->alignmentChanged = 0;
    callAlignment(proc, QAW_ALIGN_LEFT);
    replay.loadParagraphColumns();

    // Until something is read after a paragraph end (or the start of the call), passing to
    // the next record gives the paragraph that record's columns, as a resumed read does.
    bool paragraphUntouched = true;
    for (;;) {
        if (proc->recordIndex == recordCount16(proc)) {
            proc->bytesLeft = replay.left;
            callBreak(proc, QAW_BREAK_END);
            return 0;
        }
        // A text this long cannot be counted; refuse it rather than drop it.
        if (proc->recordCache[proc->recordIndex % kCacheSlots].textLength > kLongestText) {
            proc->bytesLeft = replay.left;
            return -1;
        }

        while (replay.left > 0) {
            if (replay.sendCharacters()) {
                paragraphUntouched = false;
                if (replay.left <= 0) break;
            }
            const std::uint16_t byte = readByte(stream);
            if (byte == kEndOfData) {
                proc->bytesLeft = replay.left;
                return -1;
            }
            --replay.left;
            paragraphUntouched = false;
            if (byte != kEscape) {
                callCharacter(proc, byte);
                continue;
            }

            const std::uint16_t code = replay.takeByte();
            if (code != kParagraphEnd) {
                replay.carryOut(code);
                if (replay.dataEnded) {
                    proc->bytesLeft = replay.left;
                    return -1;
                }
                continue;
            }

            applyIndents(replay.paraFirstColumn, replay.paraLeftColumn, replay.paraRightColumn,
                         proc);
            replay.loadParagraphColumns();
            if (callBreak(proc, QAW_BREAK_PARAGRAPH)) {
                proc->bytesLeft = replay.left;
                if (replay.left > 0) return 0;
                if (gotoRecord(static_cast<std::int16_t>(proc->recordIndex + 1), proc) != 0) {
                    return -1;
                }
                ++proc->recordIndex;
                return 0;
            }
            if (proc->alignmentChanged != 0) {
                proc->alignmentChanged = 0;
                callAlignment(proc, QAW_ALIGN_LEFT);
            }
            paragraphUntouched = true;
        }

        proc->bytesLeft = replay.left;
        if (gotoRecord(static_cast<std::int16_t>(proc->recordIndex + 1), proc) != 0) return -1;
        ++proc->recordIndex;
        replay.left = proc->bytesLeft;
        if (paragraphUntouched) replay.loadParagraphColumns();
    }
}

}  // namespace
}  // namespace qaw

extern "C" QAW_API int16_t VwStreamRead(StreamBlock *stream, ProcBlock *proc) {
    using namespace qaw;
    if (stream == nullptr || !mayEnter(proc, stream)) return -1;
    if (proc->placeLost != 0) return -1;
    const InCall inCall(proc, stream);
    const std::int16_t status = readOn(stream, proc);
    if (status != 0) proc->placeLost = 1;
    return status;
}
