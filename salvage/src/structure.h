// The judge's reading of a file's structure: the verdict it proves, and the texts the module
// will read, for the comparison with what the read took.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "qaw/salvage/verdict.h"

namespace qaw::salvage {

struct ReadText {
    std::size_t record;
    std::uint64_t from;  // where the module reads the text, which is where its entry says
    std::uint64_t to;
};

struct Structure {
    Verdict verdict;
    std::vector<ReadText> texts;  // the non-empty texts the module reads, in record order
    // When the record count leaves out entries that continue the index: the count they prove.
    std::size_t provenCount = 0;
};

Structure readStructure(std::span<const std::uint8_t> bytes);

// Where the structure's parts lie, once it is known sound.
struct Frame {
    std::uint64_t layout;    // the layout area's start
    std::uint64_t indexEnd;  // one past the last counted entry
    std::size_t start;       // the start record
    std::size_t count;       // the record count
};

// Adds the warnings of what a sound document may hold and the module leaves out: records
// before the start record, bytes no text accounts for, a text ending in a zero-filled tail.
void warnUnread(std::span<const std::uint8_t> bytes, const Frame &frame, Structure &structure);

}  // namespace qaw::salvage
