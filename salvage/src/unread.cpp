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
    bool unknown = false;  // an entry whose text is not in the file may have held some
    for (std::size_t r = 0; r < frame.start; ++r) {
        const std::size_t entry = QAW_INDEX_START + QAW_INDEX_ENTRY_SIZE * r;
        const std::uint16_t length = get16(bytes, entry + QAW_INDEX_ENTRY_TEXT_LENGTH);
        const std::uint64_t position = static_cast<std::uint32_t>(
            get32(bytes, entry + QAW_INDEX_ENTRY_TEXT_OFFSET) + QAW_TEXT_BASE);
        if (length > QAW_MAX_TEXT_LENGTH || position + length > bytes.size()) {
            unknown = true;
            continue;
        }
        textBytes += length;
        accounted.push_back({position, position + length});
    }
    // Empty records before the start leave no text unread.
    if (textBytes == 0 && !unknown) return;
    const std::string records =
        frame.start == 1 ? "record 0" : "records 0 to " + std::to_string(frame.start - 1);
    warnings.push_back("reading begins at the start record, record " + std::to_string(frame.start) +
                       " (at " + at(frame.layout + QAW_LAYOUT_START_RECORD) + "): " + records +
                       ", " + bytesCount(textBytes) + " of text by the index, " +
                       (frame.start == 1 ? "is" : "are") + " not read");
}

// Whether text ends with a whole paragraph end, its codes read from its own start.
bool endsParagraph(Bytes text) {
    constexpr std::uint8_t kEscape = 0xFF;
    constexpr std::uint8_t kParagraphEnd = 0x01;
    bool ended = false;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != kEscape) {
            ended = false;
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) return false;
        const std::uint8_t code = text[i + 1];
        ended = code == kParagraphEnd;
        i += code >= 0x20 && code <= 0x3F ? 4 : 2;  // the codes with two parameter bytes
    }
    return ended;
}

// The bytes from `from` up to the next part of the structure, when `from` lies in no part
// and they are not all zeros (padding); accounted is in order.
std::optional<Span> gapAt(Bytes bytes, const std::vector<Span> &accounted, std::uint64_t from) {
    if (from >= bytes.size()) return std::nullopt;
    const auto next =
        std::lower_bound(accounted.begin(), accounted.end(), from,
                         [](const Span &span, std::uint64_t at) { return span.from < at; });
    if (next != accounted.end() && next->from == from) return std::nullopt;
    if (next != accounted.begin() && std::prev(next)->to > from) return std::nullopt;
    const std::uint64_t until = next == accounted.end() ? bytes.size() : next->from;
    const auto gap =
        bytes.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(until - from));
    if (std::all_of(gap.begin(), gap.end(), [](std::uint8_t b) { return b == 0; })) {
        return std::nullopt;
    }
    return Span{from, until};
}

// A text that stops inside a paragraph, or an empty one, where bytes follow that no part of
// the structure accounts for: its length may have lost them. Slack after a text that ends
// its paragraph is what other writers leave and is not said.
void warnCutShort(Bytes bytes, const Frame &frame, const Structure &structure,
                  std::vector<Span> accounted, std::vector<std::string> &warnings) {
    std::sort(accounted.begin(), accounted.end(),
              [](const Span &a, const Span &b) { return a.from < b.from; });
    for (const ReadText &text : structure.texts) {
        const std::optional<Span> gap = gapAt(bytes, accounted, text.to);
        if (!gap) continue;
        const auto own = bytes.subspan(static_cast<std::size_t>(text.from),
                                       static_cast<std::size_t>(text.to - text.from));
        if (endsParagraph(own)) continue;
        warnings.push_back("record " + std::to_string(text.record) + "'s text ends at " +
                           at(text.to) + " inside a paragraph, and the " +
                           bytesCount(gap->to - gap->from) + " after it up to " + at(gap->to) +
                           " belong to no record and are not read: text its length leaves out?");
        return;
    }
    for (std::size_t r = frame.start; r < frame.count; ++r) {
        const std::size_t entry = QAW_INDEX_START + QAW_INDEX_ENTRY_SIZE * r;
        if (get16(bytes, entry + QAW_INDEX_ENTRY_TEXT_LENGTH) != 0) continue;
        const std::uint64_t position = static_cast<std::uint32_t>(
            get32(bytes, entry + QAW_INDEX_ENTRY_TEXT_OFFSET) + QAW_TEXT_BASE);
        const std::optional<Span> gap = gapAt(bytes, accounted, position);
        if (!gap) continue;
        warnings.push_back("record " + std::to_string(r) +
                           "'s text is empty by its length (index "
                           "entry at " +
                           at(entry) + "), and the " + bytesCount(gap->to - gap->from) +
                           " at its offset, " + at(gap->from) + " to " + at(gap->to) +
                           ", belong to no record and are not read: text its length leaves out?");
        return;
    }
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
    warnCutShort(bytes, frame, structure, std::move(accounted), warnings);
    warnZeroTail(bytes, structure, warnings);
}

}  // namespace qaw::salvage
