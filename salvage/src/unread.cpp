// What a sound document may hold that the module leaves out: said, never taken for damage.
#include <algorithm>
#include <string>

#include "plan.h"
#include "qaw/file_layout.h"
#include "structure.h"

namespace qaw::salvage {
namespace {

using Bytes = std::span<const std::uint8_t>;

struct Span {
    std::uint64_t from;
    std::uint64_t to;
};

std::string at(std::uint64_t offset) {
    return "offset " + std::to_string(offset);
}

std::string bytesCount(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

void warnBeforeStart(Bytes bytes, const Frame &frame, std::vector<Span> &accounted,
                     std::vector<std::string> &warnings) {
    if (frame.start == 0) return;
    std::uint64_t textBytes = 0;
    for (std::size_t r = 0; r < frame.start; ++r) {
        const std::size_t entry = QAW_INDEX_START + QAW_INDEX_ENTRY_SIZE * r;
        const std::uint16_t length = get16(bytes, entry + QAW_INDEX_ENTRY_TEXT_LENGTH);
        const std::uint64_t position = static_cast<std::uint32_t>(
            get32(bytes, entry + QAW_INDEX_ENTRY_TEXT_OFFSET) + QAW_TEXT_BASE);
        if (length > QAW_MAX_TEXT_LENGTH || position + length > bytes.size()) continue;
        textBytes += length;
        accounted.push_back({position, position + length});
    }
    const std::string records =
        frame.start == 1 ? "record 0" : "records 0 to " + std::to_string(frame.start - 1);
    warnings.push_back("reading begins at the start record, record " + std::to_string(frame.start) +
                       " (at " + at(frame.layout + QAW_LAYOUT_START_RECORD) + "): " + records +
                       ", " + bytesCount(textBytes) + " of text by the index, " +
                       (frame.start == 1 ? "is" : "are") + " not read");
}

// Bytes that no part of the structure accounts for, leaving out runs of zeros (padding).
void warnUnaccounted(Bytes bytes, std::vector<Span> accounted, std::vector<std::string> &warnings) {
    std::sort(accounted.begin(), accounted.end(),
              [](const Span &a, const Span &b) { return a.from < b.from; });
    std::uint64_t covered = 0;
    std::uint64_t total = 0;
    std::size_t places = 0;
    std::optional<Span> first;
    const auto gap = [&](std::uint64_t from, std::uint64_t to) {
        if (to <= from) return;
        const auto part =
            bytes.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
        if (std::all_of(part.begin(), part.end(), [](std::uint8_t b) { return b == 0; })) return;
        total += to - from;
        ++places;
        if (!first) first = Span{from, to};
    };
    for (const Span &span : accounted) {
        gap(covered, std::min<std::uint64_t>(span.from, bytes.size()));
        covered = std::max(covered, span.to);
    }
    gap(covered, bytes.size());
    if (!first) return;
    std::string line = bytesCount(total) + " that no index entry or layout field accounts for " +
                       (total == 1 ? "is" : "are") + " not read, from " + at(first->from) + " to " +
                       at(first->to);
    if (places > 1) line += " and in " + std::to_string(places - 1) + " more places";
    warnings.push_back(line + " (slack, or text the index no longer counts)");
}

void warnZeroTail(Bytes bytes, const Structure &structure, std::vector<std::string> &warnings) {
    std::uint64_t zeros = 0;
    while (zeros < bytes.size() && bytes[bytes.size() - 1 - zeros] == 0) ++zeros;
    if (zeros == 0) return;
    const std::uint64_t from = bytes.size() - zeros;
    for (const ReadText &text : structure.texts) {
        if (text.to <= from) continue;
        warnings.push_back("the file ends in " + bytesCount(zeros) + " of zeros from " + at(from) +
                           ", inside record " + std::to_string(text.record) +
                           "'s text, as a zero-filled tail leaves it");
        return;
    }
}

}  // namespace

void warnUnread(Bytes bytes, const Frame &frame, Structure &structure) {
    std::vector<std::string> &warnings = structure.verdict.warnings;
    std::vector<Span> accounted = {{0, frame.indexEnd},
                                   {frame.layout, frame.layout + QAW_LAYOUT_AREA_SIZE}};
    for (const ReadText &text : structure.texts) accounted.push_back({text.from, text.to});
    warnBeforeStart(bytes, frame, accounted, warnings);
    warnUnaccounted(bytes, std::move(accounted), warnings);
    warnZeroTail(bytes, structure, warnings);
}

}  // namespace qaw::salvage
