// Mending the index from itself: inside a window each text follows the one before, so one
// wrong length or offset shows as a broken link between two texts that the links around it
// hold together.
#include "plan.h"
#include "qaw/file_layout.h"

namespace qaw::salvage {
namespace {

bool plausible(const Entry &e, std::size_t indexEnd, std::size_t dataEnd) {
    return e.position >= indexEnd && e.position + e.length <= dataEnd;
}

void mendWindow(std::vector<Entry> &entries, std::size_t from, std::size_t to, std::size_t indexEnd,
                std::size_t dataEnd, std::size_t &mended) {
    std::vector<std::size_t> texts;  // the records with text: only they are linked
    for (std::size_t n = from; n < to; ++n) {
        if (entries[n].length != 0 && entries[n].length <= QAW_MAX_TEXT_LENGTH) texts.push_back(n);
    }
    const auto end = [&](std::size_t n) {
        return std::uint64_t{entries[n].position} + entries[n].length;
    };
    for (std::size_t k = 1; k < texts.size(); ++k) {
        Entry &a = entries[texts[k - 1]];
        Entry &b = entries[texts[k]];
        if (end(texts[k - 1]) == b.position) continue;
        const bool hasNext = k + 1 < texts.size();
        const std::uint64_t next = hasNext ? entries[texts[k + 1]].position : 0;
        const bool bHolds = hasNext && end(texts[k]) == next;
        if (hasNext && !bHolds && end(texts[k - 1]) + b.length == next) {
            // b's offset is the wrong one: a's end and b's length lead to the next text.
            b.position = static_cast<std::uint32_t>(end(texts[k - 1]));
            ++mended;
        } else if (bHolds && k == 1 && !plausible(a, indexEnd, dataEnd) && b.position >= a.length) {
            // The window's first text, sought where its offset says: that offset is wrong.
            a.position = b.position - a.length;
            ++mended;
        } else if (bHolds && b.position > a.position &&
                   b.position - a.position <= QAW_MAX_TEXT_LENGTH) {
            // a's length is the wrong one: its text runs up to b's.
            a.length = static_cast<std::uint16_t>(b.position - a.position);
            ++mended;
        }
    }
}

}  // namespace

std::vector<Entry> mendedEntries(std::span<const std::uint8_t> bytes, std::size_t known,
                                 std::size_t dataEnd, std::size_t &mended) {
    std::vector<Entry> entries;
    entries.reserve(known);
    for (std::size_t n = 0; n < known; ++n) entries.push_back(entry(bytes, n));
    const std::size_t indexEnd = entryAt(known);
    for (std::size_t from = 0; from < known; from += QAW_INDEX_WINDOW) {
        const std::size_t to = std::min(known, from + QAW_INDEX_WINDOW);
        mendWindow(entries, from, to, indexEnd, dataEnd, mended);
    }
    return entries;
}

}  // namespace qaw::salvage
