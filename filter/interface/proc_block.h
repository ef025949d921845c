// The per-document state block. Its first 24 bytes are the save record, in the exact byte
// layout the host keeps; the rest is private to the module.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/block_alloc.h"
#include "qaw/file_layout.h"
#include "qaw/filter.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the save record is laid out for a little-endian machine");

namespace qaw {

constexpr int kCacheSlots = QAW_INDEX_WINDOW;
constexpr int kRoutineSlots = QAW_ROUTINE_COUNT;

// One record index entry as the window holds it.
struct CachedRecord {
    std::int8_t leftIndent;
    std::int8_t rightIndent;
    std::uint16_t textLength;
    std::uint32_t textPosition;  // absolute file position of the text
    std::uint8_t flags;          // attributes on at the record's start
};

}  // namespace qaw

struct ProcBlock {
    // The save record.
    std::uint32_t resumePosition;
    std::int16_t leftColumn;
    std::int16_t rightColumn;
    std::int16_t recordIndex;
    std::int16_t sentFirstIndent;
    std::int16_t sentLeftIndent;
    std::int16_t sentRightIndent;
    std::uint16_t selectorNumber;
    std::uint16_t spacing;
    std::uint8_t attributeBits;
    std::uint8_t saveTail[3];  // copied in and out as they stand

    // Private part.
    StreamBlock *stream;
    std::int16_t cacheFirst;
    std::int16_t cacheCount;
    qaw::CachedRecord recordCache[qaw::kCacheSlots];
    std::int16_t alignmentChanged;
    std::int16_t startRecord;
    std::uint32_t recordCount;
    std::int16_t leftMargin;
    std::int16_t pageWidth;
    std::int16_t rightMargin;
    std::int16_t rightLimit;
    std::int16_t bytesLeft;
    std::uint8_t inCall;  // 1 while a reading entry point runs on the block
    // 1 once a reading call has failed, until an open or a seek positions the block again:
    // a failed read leaves no place to read on from.
    std::uint8_t placeLost;

    VwRoutine routineSlots[qaw::kRoutineSlots];
    std::uint32_t user1;
    std::uint32_t user2;
    qaw::BlockHandle allocHandle;
};

static_assert(offsetof(ProcBlock, resumePosition) == 0);
static_assert(offsetof(ProcBlock, leftColumn) == 4);
static_assert(offsetof(ProcBlock, rightColumn) == 6);
static_assert(offsetof(ProcBlock, recordIndex) == 8);
static_assert(offsetof(ProcBlock, sentFirstIndent) == 10);
static_assert(offsetof(ProcBlock, sentLeftIndent) == 12);
static_assert(offsetof(ProcBlock, sentRightIndent) == 14);
static_assert(offsetof(ProcBlock, selectorNumber) == 16);
static_assert(offsetof(ProcBlock, spacing) == 18);
static_assert(offsetof(ProcBlock, attributeBits) == 20);
static_assert(offsetof(ProcBlock, saveTail) == 21);
static_assert(offsetof(ProcBlock, stream) == QAW_SAVE_DATA_SIZE);

namespace qaw {

// Low 16 bits of the record count, as every comparison reads it.
inline std::int16_t recordCount16(const ProcBlock *proc) {
    return static_cast<std::int16_t>(proc->recordCount & 0xFFFFu);
}

}  // namespace qaw
