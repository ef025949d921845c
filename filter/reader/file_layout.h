// Where things lie in a document: the file layout as one table. S is the sum of the two
// layout offsets of the header.
#pragma once

#include <cstdint>

namespace qaw::layout {

constexpr std::uint32_t kSignatureFirstOffset = 2;  // 0x57 'W'
constexpr std::uint8_t kSignatureFirst = 0x57;
constexpr std::uint8_t kSignatureSecond = 0x50;  // 'P'
constexpr int kHeaderSkipAfterSignature = 23;    // offsets 4 to 26
constexpr std::uint32_t kLayoutOffsetA = 27;     // u32, then u32 layoutOffsetB at 31
constexpr std::uint32_t kIndexStart = 38;        // 11 bytes per record
constexpr std::uint32_t kIndexEntrySize = 11;
constexpr std::uint32_t kTextBase = 38;  // text positions count from here

static_assert(kSignatureFirstOffset + 2 + kHeaderSkipAfterSignature == kLayoutOffsetA,
              "the header's skip ends at the layout offsets");

// Relative to S.
constexpr std::uint32_t kPageWidth = 4;    // s16, then left margin, right margin
constexpr std::uint32_t kScaleSkip = 16;   // bytes between the right margin and the scale
constexpr std::uint32_t kIndexInfo = 339;  // u16 layoutWord, s16 startRecord, u32 count

// A record index entry: 2 skipped bytes, s8 left indent, s8 right indent, u16 text length,
// u32 text offset, u8 flags.
constexpr int kEntrySkip = 2;

}  // namespace qaw::layout
