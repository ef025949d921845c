// The one verdict: the structure's, then the module's read compared with it.
#include "qaw/salvage/verdict.h"

#include <string>

#include "qaw/file_layout.h"
#include "structure.h"

namespace qaw::salvage {

bool beginsAsDocument(std::span<const std::uint8_t> bytes) {
    return qawBeginsAsDocument(bytes.data(), bytes.size()) != 0;
}

// Judges by the bytes alone, with no read of the module to compare; the texts and the proven count
// found on the way are dropped.
Verdict judgeStructure(std::span<const std::uint8_t> bytes) {
    return readStructure(bytes).verdict;
}

namespace {

// Starts from a fresh verdict, so the warnings the structure gathered do not carry over into a
// damage found by the read.
Verdict damagedBy(std::string reason, std::optional<std::size_t> record,
                  std::optional<std::uint64_t> offset) {
    Verdict verdict;
    verdict.kind = host::Verdict::Damaged;
    verdict.reason = std::move(reason);
    verdict.record = record;
    verdict.offset = offset;
    return verdict;
}

// The text the module was reading when its reads stopped at `furthest`, if any.
const ReadText *textAt(const Structure &structure, std::uint64_t furthest) {
    for (const ReadText &text : structure.texts) {
        // The end is exclusive: with texts at 100 to 150 and 150 to 180, a furthest of 150 names
        // the second, and 180 names none.
        if (furthest >= text.from && furthest < text.to) return &text;
    }
    return nullptr;
}

}  // namespace

Verdict judge(std::span<const std::uint8_t> bytes, const ModuleRead &read) {
    Structure structure = readStructure(bytes);
    // Damage in the structure goes first, whatever the read did; its texts are cleared then, so
    // there would be nothing to compare.
    if (structure.verdict.kind != host::Verdict::Document) return std::move(structure.verdict);
    if (read.end == ReadEnd::Refused) {
        return damagedBy(
            "the module refuses to open it, though its header, layout area and "
            "index show no fault",
            std::nullopt, std::nullopt);
    }
    // The 0 only fills in for absent coverage: each use below checks the pointer first, so it is
    // never reported as an offset.
    const std::uint64_t furthest = read.coverage != nullptr ? read.coverage->furthest() : 0;
    if (read.end == ReadEnd::Failed) {
        std::string reason = "a read of the module fails";
        std::optional<std::size_t> record;
        if (read.coverage != nullptr) {
            reason += " after taking the file up to offset " + std::to_string(furthest);
            if (const ReadText *text = textAt(structure, furthest)) {
                record = text->record;
                reason += ", inside record " + std::to_string(text->record) + "'s text";
            }
        }
        return damagedBy(reason, record,
                         read.coverage != nullptr ? std::optional(furthest) : std::nullopt);
    }
    if (read.coverage != nullptr) {
        for (const ReadText &text : structure.texts) {
            // Texts come in record order, so the lowest record with a gap is named, even if a
            // later record's gap lies nearer the file's start. The verdict's offset is the gap's,
            // not the text's.
            if (const auto gap = read.coverage->firstGap(text.from, text.to)) {
                return damagedBy("record " + std::to_string(text.record) + "'s text at offset " +
                                     std::to_string(text.from) + " (" +
                                     std::to_string(text.to - text.from) +
                                     " bytes) was not read whole: the module's reads leave out "
                                     "offset " +
                                     std::to_string(*gap),
                                 text.record, *gap);
            }
        }
    }
    // A member is not moved implicitly on return; without the move its strings and warnings would
    // be copied.
    return std::move(structure.verdict);
}

}  // namespace qaw::salvage
