// Where things lie in a document: the file layout as one table. Header offsets are absolute
// (from the signature's file start); layout-area offsets count from its start S, the sum of
// the two layout offsets; index-entry fields count from the entry's first byte. All
// multi-byte fields are little-endian.
#pragma once

#include <cstdint>

namespace qaw::layout {

// Header.
constexpr std::uint32_t kSignature = 2;  // 'W' 'P'
constexpr std::uint8_t kSignatureFirst = 0x57;
constexpr std::uint8_t kSignatureSecond = 0x50;
constexpr std::uint32_t kLayoutOffsetA = 27;  // u32
constexpr std::uint32_t kLayoutOffsetB = 31;  // u32
constexpr std::uint32_t kIndexStart = 38;     // first record's index entry
constexpr std::uint32_t kTextBase = 38;       // text offsets count from here

// One index entry, at kIndexStart + kEntrySize * record.
constexpr std::uint32_t kEntrySize = 11;
constexpr std::uint32_t kEntryLeftIndent = 2;   // s8
constexpr std::uint32_t kEntryRightIndent = 3;  // s8
constexpr std::uint32_t kEntryTextLength = 4;   // u16
constexpr std::uint32_t kEntryTextOffset = 6;   // u32
constexpr std::uint32_t kEntryFlags = 10;       // u8

// The layout area, relative to S.
constexpr std::uint32_t kPageWidth = 4;      // s16, raw
constexpr std::uint32_t kLeftMargin = 6;     // s16, raw
constexpr std::uint32_t kRightMargin = 8;    // s16, raw
constexpr std::uint32_t kScale = 26;         // s16, thousandths
constexpr std::uint32_t kLayoutWord = 339;   // u16, not read
constexpr std::uint32_t kStartRecord = 341;  // s16
constexpr std::uint32_t kRecordCount = 343;  // u32

// The reader takes some runs of fields in one pass; these are the gaps it skips.
constexpr int kSkipSignatureToLayoutOffsets = kLayoutOffsetA - (kSignature + 2);
constexpr int kSkipRightMarginToScale = kScale - (kRightMargin + 2);

static_assert(kLayoutOffsetB == kLayoutOffsetA + 4 && kIndexStart >= kLayoutOffsetB + 4);
static_assert(kLeftMargin == kPageWidth + 2 && kRightMargin == kLeftMargin + 2);
static_assert(kStartRecord == kLayoutWord + 2 && kRecordCount == kStartRecord + 2);
static_assert(kEntryRightIndent == kEntryLeftIndent + 1 &&
                  kEntryTextLength == kEntryRightIndent + 1 &&
                  kEntryTextOffset == kEntryTextLength + 2 && kEntryFlags == kEntryTextOffset + 4 &&
                  kEntrySize == kEntryFlags + 1,
              "an entry's fields are read one after another");

// The page width and margins are stored raw, with a scale in thousandths.
constexpr std::int16_t scaledColumns(std::int16_t raw, std::int16_t scale) {
    return static_cast<std::int16_t>((static_cast<std::int32_t>(raw) * scale) / 1000);
}

}  // namespace qaw::layout
