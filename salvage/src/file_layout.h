// Where things lie in a document, as salvage reads it. Multi-byte fields are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qaw::salvage::file {

inline constexpr std::size_t kSignature = 2;  // 'W' 'P'
inline constexpr std::uint8_t kSignatureFirst = 0x57;
inline constexpr std::uint8_t kSignatureSecond = 0x50;
inline constexpr std::size_t kLayoutOffsetA = 27;  // u32; the layout area lies at A + B
inline constexpr std::size_t kLayoutOffsetB = 31;  // u32
inline constexpr std::size_t kHeaderSize = 38;
inline constexpr std::size_t kIndexStart = 38;
inline constexpr std::size_t kTextBase = 38;  // text offsets count from here

// One index entry.
inline constexpr std::size_t kEntrySize = 11;
inline constexpr std::size_t kEntryTextLength = 4;  // u16
inline constexpr std::size_t kEntryTextOffset = 6;  // u32

// The layout area, relative to its start.
inline constexpr std::size_t kLayoutUnread = 4;  // bytes before the page width, never read
inline constexpr std::size_t kPageWidth = 4;     // s16 raw, then left and right margins
inline constexpr std::size_t kLeftMargin = 6;
inline constexpr std::size_t kRightMargin = 8;
inline constexpr std::size_t kScale = 26;         // s16, thousandths
inline constexpr std::size_t kStartRecord = 341;  // s16
inline constexpr std::size_t kRecordCount = 343;  // u32, of which readers count the low 16 bits
inline constexpr std::size_t kLayoutAreaSize = 347;

// A plain page in raw values: 85 columns with margins of 10.
inline constexpr std::int16_t kPlainPageWidth = 850;
inline constexpr std::int16_t kPlainMargin = 100;
inline constexpr std::int16_t kPlainScale = 100;

inline constexpr std::size_t kMaxRecords = 32767;
inline constexpr std::size_t kMaxTextLength = 32767;
inline constexpr std::size_t kWindow = 50;  // index entries a reader holds at once

// The text language's escape byte, and the codes that carry two parameter bytes.
inline constexpr std::uint8_t kEscape = 0xFF;
inline constexpr std::uint8_t kFirstCodeWithParameters = 0x20;
inline constexpr std::uint8_t kLastCodeWithParameters = 0x3F;

}  // namespace qaw::salvage::file
