// Where each field of a "Q&A Write" file lies: the whole file layout as one table.
// All multi-byte fields are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qaw::writer::file {

// Header.
inline constexpr std::size_t kSignature = 2;       // 'W' 'P'
inline constexpr std::size_t kLayoutOffsetA = 27;  // u32; the layout area lies at A + B
inline constexpr std::size_t kLayoutOffsetB = 31;  // u32
inline constexpr std::size_t kIndexStart = 38;     // first record's index entry
inline constexpr std::size_t kTextBase = 38;       // text offsets count from here

// One index entry, relative to 38 + 11 * record.
inline constexpr std::size_t kEntrySize = 11;
inline constexpr std::size_t kEntryLeftIndent = 2;      // s8
inline constexpr std::size_t kEntryRightIndent = 3;     // s8
inline constexpr std::size_t kEntryTextLength = 4;      // u16
inline constexpr std::size_t kEntryTextOffset = 6;      // u32
inline constexpr std::size_t kEntryFlags = 10;          // u8
inline constexpr std::uint8_t kIgnoredFlagBits = 0x84;  // bits 2 and 7 of the flags

// The layout area, relative to its start S.
inline constexpr std::size_t kPageWidth = 4;      // s16, raw
inline constexpr std::size_t kLeftMargin = 6;     // s16, raw
inline constexpr std::size_t kRightMargin = 8;    // s16, raw
inline constexpr std::size_t kScale = 26;         // s16, thousandths
inline constexpr std::size_t kLayoutWord = 339;   // u16, not read
inline constexpr std::size_t kStartRecord = 341;  // s16
inline constexpr std::size_t kRecordCount = 343;  // u32
inline constexpr std::size_t kLayoutAreaSize = 347;

// Limits a reader can count with.
inline constexpr std::size_t kMaxTextLength = 32767;
inline constexpr std::size_t kMaxRecords = 32767;

}  // namespace qaw::writer::file
