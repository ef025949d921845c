// What salvage keeps of a damaged file, before the image is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "qaw/salvage/salvage.h"

namespace qaw::salvage {

struct KeptRecord {
    std::size_t entryAt;  // the entry's place in the damaged file
    std::size_t textAt;   // the text's place in the damaged file
    std::size_t length;   // bytes of it kept
    bool cut = false;     // fewer than the entry's length
};

struct Plan {
    std::vector<KeptRecord> records;      // in record order
    std::optional<std::size_t> layoutAt;  // a layout area whose page can be trusted
    std::int16_t startRecord = 0;         // in the image's numbering
    std::size_t dataEnd = 0;              // bytes of the file taken as data
    Report report;
    std::optional<host::Failure> refusal;  // nothing can be salvaged: why
};

struct Entry {
    std::uint16_t length;
    std::uint32_t position;  // absolute, wrapping in 32 bits as a reader's does
};

std::size_t entryAt(std::size_t record);
Entry entry(std::span<const std::uint8_t> bytes, std::size_t record);

// The first `known` entries, each wrong length or offset that the texts around it in its
// window show mended; mended counts them.
std::vector<Entry> mendedEntries(std::span<const std::uint8_t> bytes, std::size_t known,
                                 std::size_t dataEnd, std::size_t &mended);

std::uint16_t get16(std::span<const std::uint8_t> bytes, std::size_t at);
std::uint32_t get32(std::span<const std::uint8_t> bytes, std::size_t at);

// Reads the header, the layout area and the index, and decides what to keep.
Plan planSalvage(std::span<const std::uint8_t> bytes);

// The bytes of a text stream up to an escape code whose code byte or parameter bytes the
// stream lacks: the whole stream when its last code is whole.
std::size_t wholeCodesLength(std::span<const std::uint8_t> stream);

// Cuts the kept texts back so that the last one does not end inside an escape code.
void cutIncompleteCode(std::span<const std::uint8_t> bytes, Plan &plan);

}  // namespace qaw::salvage
