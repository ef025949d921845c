// Builds "Q&A Write" files byte for byte, sound or damaged on purpose.
//
// A built file is laid out as its document's shape says (qaw/writer/shape.h). In the
// writer's own shape: the 38-byte header, the record index (11 bytes a record), the record
// texts in record order with nothing between them, then the 347-byte layout area. The
// header's two layout offsets are A = where the texts start (38 + 11 * records) and B = the
// texts' total length, so A + B is the layout area's start. Unused bytes are 0; offsets
// 0..4 hold "TBWP" and a 0 byte.
#pragma once

#include <qaw/writer/file_layout.h>
#include <qaw/writer/shape.h>
#include <qaw/writer/text.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace qaw::writer {

// Raw values as the file holds them; a reader takes columns = raw * scale / 1000. The
// defaults make a page of 85 columns with margins of 10.
struct Layout {
    std::int16_t pageWidth = 850;
    std::int16_t leftMargin = 100;
    std::int16_t rightMargin = 100;
    std::int16_t scale = 100;

    bool operator==(const Layout &) const = default;
};

struct Record {
    std::int8_t leftIndent = 0;   // columns added to the left margin
    std::int8_t rightIndent = 0;  // columns taken off the right limit
    // The attributes on at the record's start (bits: 0x01 bold, 0x02 italic, 0x08 subscript,
    // 0x10 superscript, 0x20 underline, 0x40 strike). Unset: the attributes that the texts
    // before it leave on, counted from the last record before it whose flags are set (0 when
    // there is none). So a reader that starts at this record sees what one that read
    // straight through sees. A code cut off by the end of its record is not counted.
    std::optional<std::uint8_t> flags;
    Text text;

    bool operator==(const Record &) const = default;
};

struct Document {
    Layout layout;
    std::int16_t startRecord = 0;
    std::vector<Record> records;
    // How the file is laid out around the records; a reader reads the same from every shape.
    FileShape shape;

    bool operator==(const Document &) const = default;
};

// Damage on purpose, for tests. Each set field replaces what build() would write (in the
// document's shape: textOffset counts from 38 wherever the shape put the text); indexed
// overrides name records by number and must name records that exist.
struct Damage {
    std::optional<std::array<std::uint8_t, 2>> signature;  // offsets 2..3 in place of "WP"
    std::optional<std::uint32_t> layoutOffsetA;
    std::optional<std::uint32_t> layoutOffsetB;
    std::optional<std::int16_t> startRecord;
    std::optional<std::uint32_t> recordCount;
    std::map<std::size_t, std::uint32_t> textOffset;  // record -> offset counted from 38
    std::map<std::size_t, std::uint16_t> textLength;  // record -> stored length
    bool allowLongTexts = false;  // texts of 32768..65535 bytes, which readers cannot count
    std::optional<std::size_t> truncateAt;  // keep only the first n bytes of the file
};

// Throws std::length_error for more than 32767 records or a text longer than 32767 bytes
// (65535 with allowLongTexts), std::invalid_argument for an override of a missing record.
std::vector<std::uint8_t> build(const Document &doc);
std::vector<std::uint8_t> build(const Document &doc, const Damage &damage);

// The first min(size, bytes.size()) bytes.
std::vector<std::uint8_t> truncate(std::span<const std::uint8_t> bytes, std::size_t size);

}  // namespace qaw::writer
